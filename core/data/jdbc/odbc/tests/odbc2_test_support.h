// Fixtures of the JDBC-style ODBC driver's tests, on the ones both ODBC
// drivers share (core/data/testing/odbc_fixtures.h): gx.conf below "DAE2",
// a context with a capturing event log and an event manager (and, when
// asked, the request module), and the module started in it.
#pragma once

#include <functional>
#include <string>

#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "odbc2_module.h"
#include "odbc_fixtures.h"

namespace odbctest {

class Odbc2Test : public OdbcDirTest {
 protected:
  void TearDown() override {
    Stop();
    OdbcDirTest::TearDown();
  }
  static Conf Conf2() { return Conf("DAE2"); }
  // Writes gx.conf and starts the module in a new context.
  void Start(const Conf& conf) {
    std::ofstream(Path("gx.conf")) << conf.Text();
    GXGDSSetConfigFile(Path("gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    ASSERT_EQ(GXCreateEventMgr(events.put(), nullptr), GX_OK);
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    if (beforeInit) beforeInit(context.get());
    module = GXPtr<GXODBC2Module>::Adopt(new GXODBC2Module);
    initResult = module->Init(context.get());
  }
  void Stop() {
    if (module) module->Uninit(nullptr);
    module.reset();
    if (afterStop) afterStop();
    events.reset();
    context.reset();
  }

  // The texts of every record of message `id` that hold `part`.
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

  std::function<void(IGXContext*)> beforeInit;  // more services, set before Start
  std::function<void()> afterStop;
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXODBC2Module> module;
  HRESULT initResult = GX_OK;
};

}  // namespace odbctest
