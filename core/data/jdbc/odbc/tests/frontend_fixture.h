// The driver behind the JDBC-style front end (libdataaccess2), loaded by
// its class id as an engine loads it: DSN "books" (SQLite) and "pgbooks"
// (the tests' PostgreSQL server) on driver 1, with the tests' transaction
// manager in the context.
#pragma once

#include "data2_module.h"
#include "driver_binder.h"
#include "fake_txn_mgr.h"
#include "odbc2_test_support.h"
#include "pg_server.h"

namespace odbctest {

inline PgServer& server = PgServer::Get();

class Odbc2Frontend : public Odbc2Test {
 protected:
  void StartFront(Conf conf) {
    WriteSharedDataSources(server.DataSource("pgbooks"));
    conf.Line("DAE2\\DRIVERS\\1", std::string("GUID = \"") + kOdbc2ClassId + "\"")
        .Line("DAE2\\DRIVERS\\1", "ENABLE = 1")
        .Line("DAE2\\DRIVERS\\1", "PRIORITY = 1")
        .Line("DAE2\\DATASOURCES", "books = \"ODBC\"");
    manager = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
    manager->driveSwitches = true;
    beforeInit = [this](IGXContext* c) {
      c->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
      c->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(manager.get()), 0, 0, 0);
    };
    afterStop = [this] {
      if (front) front->Uninit(nullptr);
      front.reset();
    };
    Start(conf.Library(1, kDriverManager));
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    front->Init(context.get());
  }
  void TearDown() override {
    afterStop();
    afterStop = nullptr;
    Odbc2Test::TearDown();
    manager.reset();
  }
  GXPtr<DriverBinder> binder = GXPtr<DriverBinder>::Adopt(new DriverBinder);
  GXPtr<FakeTxnMgr> manager;
  GXPtr<GXData2Module> front;
};

// The front end started and one connection to data source GetParam()
// ("books" or "pgbooks").
class Odbc2FrontendSource : public Odbc2Frontend, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    Odbc2Frontend::SetUp();
    if (Postgres()) {
      ASSERT_TRUE(server.Running());
    }
    StartFront(Conf2());
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", GetParam());
    ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_ODBC, props.get(), conn.put()), GX_OK) << AllRecords();
  }
  bool Postgres() const { return std::string(GetParam()) == "pgbooks"; }
  GXPtr<IGXDBConnection> conn;
};

}  // namespace odbctest
