// Fixtures of the JDBC-style Oracle driver's tests: a temporary directory
// with gx.conf and a libgxoci database (alias "main", users scott/tiger),
// a context with a capturing event log, an event manager, the request
// module, the tests' transaction manager and a binder that makes this
// driver by its class id; the driver started in it, and (when asked) the
// front end (libdataaccess2) in front of it.
#pragma once

#include <string>

#include "data2_module.h"
#include "driver_test_context.h"
#include "fake_txn_mgr.h"
#include "module_binder.h"
#include "oci_databases.h"
#include "orcl2_connection.h"
#include "orcl2_module.h"
#include "jdbc/common/testing/error_chain.h"

namespace orcl2test {

inline constexpr char kOrcl2ClassId[] = "{F2258660-0C99-11D2-BCA9-0060082DACD5}";

// Makes this driver for its class id, in this process, as an engine's
// binder makes it from its library.
using Orcl2Binder = GXModuleBinder<GXORCL2Module, CLSID_GXModuleDataSource_ORCL2_Basic>;

class Orcl2Test : public GXDriverTestContext {
 protected:
  void SetUp() override {
    GXDriverTestContext::SetUp();
    ASSERT_TRUE(gxocitest::MakeDatabases(m_dir, {"main", "spare"}));
  }
  void TearDown() override {
    Stop();
    gxoci_test::reset();
    GXDriverTestContext::TearDown();
  }

  // Writes gx.conf (`orclLines` below DAE2\ORACLE_OCI, `more` as whole
  // sections) and starts the driver in a new context.
  void Start(const std::string& orclLines = "", const std::string& more = "") {
    Begin("DAE2\\ORACLE_OCI", orclLines + more, {}, true);
    manager = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
    manager->driveSwitches = true;
    context->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(manager.get()), 0, 0, 0);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    module = GXPtr<GXORCL2Module>::Adopt(new GXORCL2Module);
    ASSERT_EQ(module->Init(context.get()), GX_OK);
  }
  // The front end over a driver table that names this driver (id 16), with
  // the data source "books" mapped to it and `more` further sections.
  void StartFront(const std::string& more = "") {
    const std::string key = kInstanceKey;
    Start("", "[" + key + "\\DAE2\\DRIVERS\\16]\nGUID = \"" + kOrcl2ClassId +
                  "\"\nENABLE = 1\nPRIORITY = 1\nNAME = \"ORACLE_OCI\"\n[" + key +
                  "\\DAE2\\DATASOURCES]\nbooks = \"ORACLE_OCI\"\n" + more);
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    front->Init(context.get());
  }
  void Stop() {
    if (front) front->Uninit(nullptr);
    front.reset();
    if (module) module->Uninit(nullptr);
    module.reset();
    End();
    manager.reset();
  }

  static GXPtr<IGXValList> Props(const char* user = "scott", const char* password = "tiger", const char* db = "main",
                                 const char* dsn = "books") {
    return gxocitest::Props(user, password, db, dsn);
  }
  GXPtr<GXORCL2Connection> Connect(unsigned long flags, IGXValList* props, HRESULT expect = GX_OK) {
    IGXDBConnection* conn = nullptr;
    EXPECT_EQ(module->CreateConn(flags, GX_JDBC_DRIVER_ORACLE_OCI, props, &conn), expect) << AllRecords();
    return GXPtr<GXORCL2Connection>::Adopt(static_cast<GXORCL2Connection*>(conn));
  }

  // The newest record of an object's chain: its message and code.
  static std::string LastError(IUnknown* object, unsigned long* code = nullptr) {
    GXPtr<IGXDBError> error;
    if (object->QueryInterface(IID_IGXDBError, error.put_void()) != GX_OK || !error) return "<no IGXDBError>";
    char message[512] = {};
    if (error->GetErrorMessage(nullptr, message, sizeof message) != GX_OK) return "<none>";
    if (code) error->GetErrorCodeNum(code);
    return message;
  }

  // Every record of an object's chain, newest first, one a line.
  static std::string AllErrors(IUnknown* object) { return GXErrorChainText(object); }

  GXPtr<FakeTxnMgr> manager;
  GXPtr<Orcl2Binder> binder = GXPtr<Orcl2Binder>::Adopt(new Orcl2Binder);
  GXPtr<GXORCL2Module> module;
  GXPtr<GXData2Module> front;
};

}  // namespace orcl2test
