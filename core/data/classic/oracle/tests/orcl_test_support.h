// Fixtures of the Oracle driver's tests: a temporary directory with gx.conf
// and a libgxoci database (alias "main", users scott/tiger and the ones a
// test adds, named in a GXOCI_CONFIG file), a context with a capturing event
// log, an event manager and (when asked) the request module, and the driver
// started in it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/thread.h"
#include "gx/value.h"
#include "gxoci_test.h"
#include "orcl_module.h"
#include "req_module.h"

namespace orcltest {

namespace fs = std::filesystem;

inline constexpr char kInstanceKey[] = GX_GDS_SERVER_ROOT "\\CCS0";

class OrclTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "orcl_test_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    m_dir = pattern;
    GXSetEngineIdentity("CCS0", 1);
    ASSERT_EQ(gxoci_test::add_user(Path("main.db"), "scott", "tiger"), 0);
    std::ofstream(Path("aliases.conf")) << "main = main.db\n";
    setenv("GXOCI_CONFIG", Path("aliases.conf").c_str(), 1);
    gxoci_test::reset();
  }
  void TearDown() override {
    Stop();
    gxoci_test::reset();
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

  // Writes gx.conf (lines below DAE\ORACLE_OCI, and below other sections)
  // and starts the driver in a new context.
  void Start(const std::string& orclLines = "", const std::map<std::string, std::string>& other = {},
             bool withRequests = true, bool withDriver = true) {
    std::string text = std::string("[") + kInstanceKey + "]\n[" + kInstanceKey + "\\DAE\\ORACLE_OCI]\n" + orclLines;
    for (const auto& [section, lines] : other) text += std::string("[") + kInstanceKey + "\\" + section + "]\n" + lines;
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
    if (!withDriver) return;
    module = GXPtr<GXDSORCLModule>::Adopt(new GXDSORCLModule);
    if (clock) module->SetClock(clock);
    ASSERT_EQ(module->Init(context.get()), GX_OK);
  }
  void Stop() {
    if (module) module->Uninit(nullptr);
    module.reset();
    if (requests) requests->Uninit(nullptr);
    requests.reset();
    threads.reset();
    events.reset();
    context.reset();
  }

  std::string Path(const std::string& relative) const { return m_dir + "/" + relative; }

  static GXPtr<IGXValList> Props(const char* user = "scott", const char* password = "tiger", const char* db = "main",
                                 const char* dsn = "books") {
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", dsn);
    GXSetValListString(props.get(), "DB", db);
    GXSetValListString(props.get(), "USER", user);
    GXSetValListString(props.get(), "PSWD", password);
    return props;
  }

  // Records of `id` whose text holds `part`.
  size_t Records(uint32_t id, const std::string& part = "") const {
    size_t n = 0;
    for (const GXLogRecord& r : log->RecordsOf(id))
      if (r.text.find(part) != std::string::npos) ++n;
    return n;
  }
  std::string AllRecords() const {
    std::string all;
    for (const GXLogRecord& r : log->Records()) all += r.text + "\n";
    return all;
  }
  static std::string ErrorCode(IUnknown* object) {
    GXPtr<IGXError> error;
    if (object->QueryInterface(IID_IGXError, error.put_void()) != GX_OK) return "<no IGXError>";
    char code[32] = {};
    error->GetErrorCode(code, sizeof code);
    return code;
  }
  static std::string ErrorMessage(IUnknown* object) {
    GXPtr<IGXError> error;
    if (object->QueryInterface(IID_IGXError, error.put_void()) != GX_OK) return "<no IGXError>";
    char message[256] = {};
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
  GXPtr<GXDSORCLModule> module;
};

}  // namespace orcltest
