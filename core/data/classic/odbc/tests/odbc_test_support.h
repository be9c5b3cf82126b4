// Fixtures of the classic ODBC driver's tests, on the ones both ODBC
// drivers share (core/data/testing/odbc_fixtures.h): a context with a
// capturing event log and an event manager, and the module started in it.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/trans.h"
#include "gx/value.h"
#include "odbc_fixtures.h"
#include "one_resource_trans.h"
#include "odbc_module.h"
#include "odbc_result_set.h"
#include "query.h"

namespace odbctest {

class OdbcTest : public OdbcDirTest {
 protected:
  void TearDown() override {
    Stop();
    OdbcDirTest::TearDown();
  }
  // Writes gx.conf and starts the module in a new context.
  void Start(const Conf& conf) {
    std::ofstream(Path("gx.conf")) << conf.Text();
    GXGDSSetConfigFile(Path("gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture);
    context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
    ASSERT_EQ(GXCreateEventMgr(events.put(), clock), GX_OK);
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    if (beforeInit) beforeInit(context.get());
    module = GXPtr<GXDSODBCModule>::Adopt(new GXDSODBCModule);
    if (clock) module->SetClock(clock);
    module->Init(context.get());
  }
  void Stop() {
    if (module) module->Uninit(nullptr);
    module.reset();
    events.reset();
    context.reset();
  }

  // Texts of the driver's records (message 0x801B0002) that hold `part`.
  size_t Records(const std::string& part) const {
    size_t n = 0;
    for (const GXLogRecord& r : log->RecordsOf(GXM_ODBC_RECORD))
      if (r.text.find(part) != std::string::npos) ++n;
    return n;
  }
  std::string AllRecords() const {
    std::string all;
    for (const GXLogRecord& r : log->Records()) all += r.text + "\n";
    return all;
  }

  // A query of the front end's kind with its SQL text.
  static GXPtr<IGXQuery> Query(const char* sql) {
    GXPtr<IGXQuery> query = GXPtr<IGXQuery>::Adopt(GXQuery::Make(nullptr));
    query->SetSQL(sql);
    return query;
  }
  std::shared_ptr<GXClock> clock;  // set before Start to drive the cleaner
  std::function<void(IGXContext*)> beforeInit;  // more services, set before Start
  GXPtr<IGXContext> context;
  GXPtr<GXEventLogCapture> log;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXDSODBCModule> module;
};

}  // namespace odbctest
