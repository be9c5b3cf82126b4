// The driver behind the JDBC-style front end (libdataaccess2), loaded by
// its class id as an engine loads it: DSN "books" (SQLite), "pgbooks" and
// "pgcursor" (the tests' PostgreSQL server) on driver 1, with the tests' transaction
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
    // "pgcursor": the server's cursor declared and fetched a row at a time,
    // so that it stands on the current row (positioned changes).
    std::string cursor = server.DataSource("pgcursor");
    cursor.insert(cursor.size() - 1, "UseDeclareFetch = 1\nFetch = 1\n");
    WriteSharedDataSources(server.DataSource("pgbooks") + cursor);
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
// ("books", "pgbooks" or "pgcursor").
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
  // Runs `sql` on a statement of its own; the test fails when it cannot.
  void Exec(const std::string& sql) {
    GXPtr<IGXDBStatement> s;
    ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, s.put()), GX_OK);
    unsigned long count = 0;
    ASSERT_EQ(s->ExecuteUpdate(sql.c_str(), &count), GX_OK) << sql << "\n" << AllRecords();
  }
  bool Postgres() const { return std::string(GetParam()).rfind("pg", 0) == 0; }
  GXPtr<IGXDBConnection> conn;
};

}  // namespace odbctest
