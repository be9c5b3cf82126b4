// Fixtures of the Oracle driver's tests: a temporary directory with gx.conf
// and a libgxoci database (alias "main", users scott/tiger and the ones a
// test adds, named in a GXOCI_CONFIG file), a context with a capturing event
// log, an event manager and (when asked) the request module, and the driver
// started in it.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "driver_test_context.h"
#include "oci_databases.h"
#include "orcl_module.h"

namespace orcltest {

class OrclTest : public GXDriverTestContext {
 protected:
  void SetUp() override {
    GXDriverTestContext::SetUp();
    ASSERT_TRUE(gxocitest::MakeDatabases(m_dir, {"main"}));
  }
  void TearDown() override {
    Stop();
    gxoci_test::reset();
    GXDriverTestContext::TearDown();
  }

  // Writes gx.conf (lines below DAE\ORACLE_OCI, and below other sections)
  // and starts the driver in a new context.
  void Start(const std::string& orclLines = "", const std::map<std::string, std::string>& other = {},
             bool withRequests = true, bool withDriver = true) {
    Begin("DAE\\ORACLE_OCI", orclLines, other, withRequests);
    if (!withDriver) return;
    module = GXPtr<GXDSORCLModule>::Adopt(new GXDSORCLModule);
    if (clock) module->SetClock(clock);
    ASSERT_EQ(module->Init(context.get()), GX_OK);
  }
  void Stop() {
    if (module) module->Uninit(nullptr);
    module.reset();
    End();
  }

  static GXPtr<IGXValList> Props(const char* user = "scott", const char* password = "tiger", const char* db = "main",
                                 const char* dsn = "books") {
    return gxocitest::Props(user, password, db, dsn);
  }

  static std::string ErrorCode(IUnknown* object) {
    GXPtr<IGXError> error;
    if (object->QueryInterface(IID_IGXError, error.put_void()) != GX_OK) return "<no IGXError>";
    char code[32] = {};
    error->GetErrorCode(code, sizeof code);
    return code;
  }
  GXPtr<GXDSORCLModule> module;
};

}  // namespace orcltest
