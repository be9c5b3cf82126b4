// What the mailbox tests share: the servers (mail_servers.h), reported as
// test failures, the "MAILBOX" settings and a started module.
#pragma once

#include <gtest/gtest.h>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/mailbox.h"
#include "gx/ptr.h"
#include "mail_servers.h"
#include "mailbox_module.h"

namespace mailtest {

inline const bool kServerProblemsFailTheTest = [] {
  MailServerProblem() = [](const std::string& what) { ADD_FAILURE() << what; };
  return true;
}();

// The "MAILBOX" settings of this process as engine 1 of instance CCS0.
class MailConfig {
 public:
  explicit MailConfig(const TempDir& dir) : m_path(dir / "gx.conf") {
    Set({});
    GXGDSSetConfigFile(m_path.c_str());
    GXSetEngineIdentity("CCS0", 1);
  }
  ~MailConfig() { GXGDSSetConfigFile(nullptr); }
  // Lines such as "POP3Port = 1234" below MAILBOX.
  void Set(const std::vector<std::string>& lines) {
    std::string text = "[" + std::string(GX_GDS_SERVER_ROOT) + "\\CCS0]\n[" + GX_GDS_SERVER_ROOT + "\\CCS0\\MAILBOX]\n";
    for (const std::string& l : lines) text += l + "\n";
    WriteFile(m_path, text);
    GXGDSRefresh();
  }

 private:
  std::string m_path;
};

// The module started in a context of its own, with a capturing event log.
struct MailModule {
  MailModule() {
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    module = GXPtr<IGXModuleMailbox>::Adopt(new GXMailboxModule());
    module->Init(context.get());
  }
  ~MailModule() {
    module->Uninit(context.get());
    context->SetObject(GX_MODULEMAILBOX_NAME, 0, 0, 0, nullptr, 0, 0, 0);
  }
  GXPtr<IGXMailbox> Box(const char* server = "127.0.0.1", const char* user = kUser,
                        const char* password = kPassword, const char* sender = "sender@example.com") {
    GXPtr<IGXObject> object;
    EXPECT_EQ(module->CreateMailbox(server, user, password, sender, object.put()), GX_OK);
    return object.as<IGXMailbox>(IID_IGXMailbox);
  }
  // Every record's text, one a line.
  std::string LogText() const {
    std::string text;
    for (const GXLogRecord& r : log->Records()) text += r.text + "\n";
    return text;
  }

  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<IGXModuleMailbox> module;
};

}  // namespace mailtest
