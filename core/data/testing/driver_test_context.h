// A classic driver's test context: a temporary directory with gx.conf (the
// driver's section and any others), a context with a capturing event log,
// an event manager and (when asked) the request module, and the helpers
// that read the records and error objects. A driver's fixture derives,
// makes its database in SetUp and its module after Begin.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "gx/context_functions.h"
#include "gx/dataaccess.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/thread.h"
#include "gx/value.h"
#include "req_module.h"

class GXDriverTestContext : public ::testing::Test {
 protected:
  static constexpr char kInstanceKey[] = GX_GDS_SERVER_ROOT "\\CCS0";

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "driver_test_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    m_dir = pattern;
    GXSetEngineIdentity("CCS0", 1);
  }
  void TearDown() override {
    End();
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // gx.conf with `lines` below `driverSection` (as "DAE\\ORACLE_OCI") and
  // the other sections, and a new context.
  void Begin(const std::string& driverSection, const std::string& lines,
             const std::map<std::string, std::string>& other, bool withRequests) {
    std::string text = std::string("[") + kInstanceKey + "]\n[" + kInstanceKey + "\\" + driverSection + "]\n" + lines;
    for (const auto& [section, body] : other) text += std::string("[") + kInstanceKey + "\\" + section + "]\n" + body;
    std::ofstream(Path("gx.conf")) << text;
    GXGDSSetConfigFile(Path("gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    ASSERT_EQ(GXCreateEventMgr(events.put(), clock), GX_OK);
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    if (withRequests) {
      GXCreateModuleThread(threads.put());
      context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
      requests = GXPtr<GXReqModule>::Adopt(new GXReqModule());
      requests->Init(context.get());
    }
  }
  // The context's services let go (the driver's module first, by the
  // fixture).
  void End() {
    if (requests) requests->Uninit(nullptr);
    requests.reset();
    threads.reset();
    events.reset();
    context.reset();
  }

  std::string Path(const std::string& relative) const { return m_dir + "/" + relative; }

  // Records of `id` whose text holds `part`.
  size_t Records(uint32_t id, const std::string& part = "") const {
    size_t n = 0;
    for (const GXLogRecord& r : log->RecordsOf(id))
      if (r.text.find(part) != std::string::npos) ++n;
    return n;
  }
  std::string AllRecords() const {
    std::string all;
    if (log)
      for (const GXLogRecord& r : log->Records()) all += r.text + "\n";
    return all;
  }
  static std::string ErrorMessage(IUnknown* object) {
    GXPtr<IGXError> error;
    if (object->QueryInterface(IID_IGXError, error.put_void()) != GX_OK) return "<no IGXError>";
    char message[512] = {};
    error->GetErrorMessage(nullptr, message, sizeof message);
    return message;
  }

  std::string m_dir;
  std::shared_ptr<GXClock> clock;
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
  GXPtr<GXReqModule> requests;
};
