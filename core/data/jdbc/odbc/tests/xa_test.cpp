// Global transactions over two databases of the tests' PostgreSQL server
// through the driver's own XA switch, driven by the fake transaction
// manager as the kit drives it: both branches prepared, then committed; a
// deferred constraint failing the second prepare rolling both back;
// recovery after the switch and its connections are gone; prepared
// branches committed across a restart of the server; the limit of
// global connections with a waiting transaction; what is refused.
#include <chrono>
#include <thread>

#include "fake_txn_mgr.h"
#include "odbc2_connection.h"
#include "odbc2_pg_switch.h"
#include "odbc2_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

PgServer& server = PgServer::Get();

std::string Section(const std::string& name, const std::string& database) {
  std::string text = server.DataSource(name);
  const std::string from = "Database = postgres";
  text.replace(text.find(from), from.size(), "Database = " + database);
  return text;
}

class Odbc2Xa : public Odbc2Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* db : {"gxa", "gxb"}) {
      server.Psql(std::string("DROP DATABASE IF EXISTS ") + db);
      ASSERT_EQ(server.Psql(std::string("CREATE DATABASE ") + db), 0);
      ASSERT_EQ(server.Psql("CREATE TABLE t (id integer); CREATE TABLE d (id integer, CONSTRAINT d_once UNIQUE (id) "
                            "DEFERRABLE INITIALLY DEFERRED)",
                            db),
                0);
    }
  }
  void SetUp() override {
    Odbc2Test::SetUp();
    ASSERT_TRUE(server.Running());
    WriteSharedDataSources(Section("pga", "gxa") + Section("pgb", "gxb"));
    StartWith(Conf2());
  }
  void StartWith(Conf conf) {
    manager = GXPtr<FakeTxnMgr>::Adopt(new FakeTxnMgr);
    manager->driveSwitches = true;
    beforeInit = [this](IGXContext* c) {
      c->SetObject(GX_TXNMGR_MODULE_NAME, 0, 0, 0, static_cast<IGXTxnMgrModule*>(manager.get()), 0, 0, 0);
    };
    Start(conf.Library(1, kDriverManager));
  }
  void Register() {
    for (const char* dsn : {"pga", "pgb"}) {
      unsigned long type = GX_JDBC_DRIVER_ODBC;
      ASSERT_EQ(module->RegisterResource((std::string("DSN=") + dsn + ";UID=gxtest;PWD=").c_str(), dsn, 1, &type),
                GX_OK)
          << AllRecords();
    }
  }
  void TearDown() override {
    // What a failed test left prepared holds locks later tests would wait for.
    if (module)
      for (const char* dsn : {"pga", "pgb"})
        for (const std::string& gid : Rows(dsn, "SELECT gid FROM pg_prepared_xacts WHERE database = current_database()"))
          Rows(dsn, "ROLLBACK PREPARED '" + gid + "'");
    Stop();
    manager.reset();
    Odbc2Test::TearDown();
  }
  // The first column of every row of `sql` on a connection of its own.
  std::vector<std::string> Rows(const char* dsn, const std::string& sql) {
    std::vector<std::string> rows;
    SQLHDBC hdbc = SQL_NULL_HDBC;
    if (module->OpenRawConnection(dsn, "gxtest", "", 0, &hdbc) != GX_OK) return {"<no connection>"};
    const odbc2_vector_t* v = module->Vector(0);
    SQLHSTMT h = SQL_NULL_HSTMT;
    v->SQLAllocStmt(hdbc, &h);
    if (GXOdbcOk(v->SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS))) {
      SQLSMALLINT columns = 0;
      v->SQLNumResultCols(h, &columns);
      while (columns > 0 && GXOdbcOk(v->SQLFetch(h))) {
        char text[256] = "";
        SQLLEN length = 0;
        v->SQLGetData(h, 1, SQL_C_CHAR, text, sizeof text, &length);
        rows.emplace_back(length == SQL_NULL_DATA ? "<null>" : text);
      }
    } else {
      rows.emplace_back("<failed>");
    }
    v->SQLFreeStmt(h, SQL_DROP);
    v->SQLDisconnect(hdbc);
    v->SQLFreeConnect(hdbc);
    return rows;
  }
  std::string Prepared() {
    return Rows("pga", "SELECT count(*) FROM pg_prepared_xacts WHERE gid LIKE 'gx:%'").front();
  }
  GXPtr<GXODBC2Connection> Global(const char* dsn, int32_t tid, HRESULT expect = GX_OK) {
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", dsn);
    GXSetValListInt(props.get(), "Tid", tid);
    IGXDBConnection* conn = nullptr;
    EXPECT_EQ(module->CreateGblConn(GX_JDBC_GLOBAL_CONN, 1, props.get(), "", &conn), expect) << AllRecords();
    return GXPtr<GXODBC2Connection>::Adopt(static_cast<GXODBC2Connection*>(conn));
  }
  // A global transaction `tid` begun, with the row `tid` written into t of
  // both databases.
  void WriteBoth(int32_t tid) {
    ASSERT_EQ(manager->BeginGlobal(tid), XA_OK);
    GXPtr<GXODBC2Connection> a = Global("pga", tid);
    GXPtr<GXODBC2Connection> b = Global("pgb", tid);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(Exec(a.get(), "INSERT INTO t VALUES (" + std::to_string(tid) + ")"));
    ASSERT_TRUE(Exec(b.get(), "INSERT INTO t VALUES (" + std::to_string(tid) + ")"));
  }
  static bool Exec(GXODBC2Connection* conn, const std::string& sql) {
    const odbc2_vector_t* v = conn->Odbc();
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!GXOdbcOk(v->SQLAllocStmt(conn->Handle(), &h))) return false;
    const bool ok = GXOdbcOk(v->SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS));
    v->SQLFreeStmt(h, SQL_DROP);
    return ok;
  }
  GXPtr<FakeTxnMgr> manager;
};

TEST_F(Odbc2Xa, BothBranchesArePreparedThenCommitted) {
  Register();
  ASSERT_EQ(manager->BeginGlobal(41), XA_OK);
  {
    GXPtr<GXODBC2Connection> a = Global("pga", 41);
    GXPtr<GXODBC2Connection> b = Global("pgb", 41);
    ASSERT_TRUE(a && b);
    char xa = 0;
    a->IsXaConnection(&xa);
    EXPECT_EQ(xa, 1);
    EXPECT_EQ(Global("pga", 41).get(), a.get());  // the branch's connection again
    ASSERT_TRUE(Exec(a.get(), "INSERT INTO t VALUES (41)"));
    ASSERT_TRUE(Exec(b.get(), "INSERT INTO t VALUES (41)"));
  }
  ASSERT_EQ(manager->CompleteGlobal(41, true, true), XA_OK);
  EXPECT_EQ(Prepared(), "2");
  EXPECT_EQ(module->GlobalConnections(), 0u);  // the branches' connections are gone
  for (int rm = 1; rm <= 2; ++rm) {
    XID x = FakeTxnMgr::Xid(41, rm);
    EXPECT_EQ(gxodbc2_pg_switch.xa_commit_entry(&x, rm, TMNOFLAGS), XA_OK);
  }
  EXPECT_EQ(Prepared(), "0");
  EXPECT_EQ(Rows("pga", "SELECT count(*) FROM t WHERE id = 41").front(), "1");
  EXPECT_EQ(Rows("pgb", "SELECT count(*) FROM t WHERE id = 41").front(), "1");
}

TEST_F(Odbc2Xa, AFailedSecondPrepareRollsBothBack) {
  Register();
  ASSERT_EQ(manager->BeginGlobal(42), XA_OK);
  {
    GXPtr<GXODBC2Connection> a = Global("pga", 42);
    GXPtr<GXODBC2Connection> b = Global("pgb", 42);
    ASSERT_TRUE(Exec(a.get(), "INSERT INTO t VALUES (42)"));
    ASSERT_TRUE(Exec(b.get(), "INSERT INTO d VALUES (42), (42)"));  // checked at the end only
  }
  EXPECT_EQ(manager->CompleteGlobal(42, true), XA_RBROLLBACK);
  EXPECT_EQ(Prepared(), "0");
  EXPECT_EQ(Rows("pga", "SELECT count(*) FROM t WHERE id = 42").front(), "0");
  EXPECT_EQ(Rows("pgb", "SELECT count(*) FROM d WHERE id = 42").front(), "0");
}

TEST_F(Odbc2Xa, RecoveryFindsThePreparedBranchesOfAnEarlierSwitch) {
  Register();
  ASSERT_NO_FATAL_FAILURE(WriteBoth(43));
  ASSERT_EQ(manager->CompleteGlobal(43, true, true), XA_OK);
  // The switch and every connection go; a new module opens them again.
  Stop();
  StartWith(Conf2());
  Register();
  for (int rm = 1; rm <= 2; ++rm) {
    XID found[4];
    const int n = gxodbc2_pg_switch.xa_recover_entry(found, 4, rm, TMSTARTRSCAN | TMENDRSCAN);
    ASSERT_EQ(n, 1) << rm;
    XID expect = FakeTxnMgr::Xid(43, rm);
    EXPECT_EQ(std::memcmp(found[0].data, expect.data, 12), 0);
    EXPECT_EQ(gxodbc2_pg_switch.xa_commit_entry(&found[0], rm, TMNOFLAGS), XA_OK);
    EXPECT_EQ(gxodbc2_pg_switch.xa_commit_entry(&found[0], rm, TMNOFLAGS), XAER_NOTA);  // once
  }
  EXPECT_EQ(Rows("pga", "SELECT count(*) FROM t WHERE id = 43").front(), "1");
  EXPECT_EQ(Rows("pgb", "SELECT count(*) FROM t WHERE id = 43").front(), "1");
}

TEST_F(Odbc2Xa, PreparedBranchesOutliveARestartOfTheServer) {
  Register();
  ASSERT_NO_FATAL_FAILURE(WriteBoth(47));
  ASSERT_EQ(manager->CompleteGlobal(47, true, true), XA_OK);  // prepared, not committed
  ASSERT_EQ(Prepared(), "2");
  XID branch[3] = {{}, FakeTxnMgr::Xid(47, 1), FakeTxnMgr::Xid(47, 2)};
  // Restarted between the prepare and the commit: the first commit after it
  // finds its control connection ended and goes on a new one.
  ASSERT_TRUE(server.Restart());
  EXPECT_EQ(gxodbc2_pg_switch.xa_commit_entry(&branch[1], 1, TMNOFLAGS), XA_OK);
  // Down: nothing says the branch is gone, and recovery cannot list.
  ASSERT_TRUE(server.Stop());
  EXPECT_EQ(gxodbc2_pg_switch.xa_commit_entry(&branch[2], 2, TMNOFLAGS), XAER_RMFAIL);
  XID found[4];
  EXPECT_EQ(gxodbc2_pg_switch.xa_recover_entry(found, 4, 2, TMSTARTRSCAN | TMENDRSCAN), XAER_RMFAIL);
  // Back: recovery lists the branch again, and its commit is taken.
  ASSERT_TRUE(server.Start());
  ASSERT_EQ(gxodbc2_pg_switch.xa_recover_entry(found, 4, 2, TMSTARTRSCAN | TMENDRSCAN), 1);
  EXPECT_EQ(std::memcmp(found[0].data, branch[2].data, 12), 0);
  EXPECT_EQ(gxodbc2_pg_switch.xa_commit_entry(&branch[2], 2, TMNOFLAGS), XA_OK);
  EXPECT_EQ(Rows("pga", "SELECT count(*) FROM pg_prepared_xacts").front(), "0");
  EXPECT_EQ(Rows("pga", "SELECT count(*) FROM t WHERE id = 47").front(), "1");
  EXPECT_EQ(Rows("pgb", "SELECT count(*) FROM t WHERE id = 47").front(), "1");
  // A branch the server never had is still gone.
  XID never = FakeTxnMgr::Xid(4400, 1);
  EXPECT_EQ(gxodbc2_pg_switch.xa_commit_entry(&never, 1, TMNOFLAGS), XAER_NOTA);
  EXPECT_EQ(gxodbc2_pg_switch.xa_rollback_entry(&never, 1, TMNOFLAGS), XAER_NOTA);
}

TEST_F(Odbc2Xa, ASecondTransactionWaitsForTheOnlyGlobalConnection) {
  Stop();
  StartWith(Conf2().Line("DAE2\\ODBC", "CacheMaxGlobConn = 1").Line("DAE2\\ODBC", "ConnGiveUpTime = 20"));
  Register();
  ASSERT_EQ(manager->BeginGlobal(44), XA_OK);
  GXPtr<GXODBC2Connection> a = Global("pga", 44);
  ASSERT_TRUE(Exec(a.get(), "INSERT INTO t VALUES (44)"));
  std::chrono::steady_clock::duration waited{};
  std::thread second([&] {
    ASSERT_EQ(manager->BeginGlobal(45), XA_OK);
    const auto start = std::chrono::steady_clock::now();
    GXPtr<GXODBC2Connection> c = Global("pga", 45);
    waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(c);
    ASSERT_TRUE(Exec(c.get(), "INSERT INTO t VALUES (45)"));
    c.reset();
    EXPECT_EQ(manager->CompleteGlobal(45, true), XA_OK);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  a.reset();
  EXPECT_EQ(manager->CompleteGlobal(44, true), XA_OK);
  second.join();
  EXPECT_GE(waited, std::chrono::milliseconds(200));
  EXPECT_EQ(Rows("pga", "SELECT count(*) FROM t WHERE id IN (44, 45)").front(), "2");
}

TEST_F(Odbc2Xa, WhatTheSwitchAndTheGlobalPathRefuse) {
  // A data source of another DBMS is refused at registration.
  unsigned long type = GX_JDBC_DRIVER_ODBC;
  EXPECT_EQ(module->RegisterResource("DSN=books", "sqlite", 1, &type), GXE_NOTAVAILABLE);
  EXPECT_TRUE(manager->Registrations().empty());
  Register();
  // No branch on this thread.
  Global("pga", 0, GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(GXM_ODBC2_NOBRANCH, "pga"), 1u);
  // An XID whose gid would not fit, and open strings the switch cannot read.
  XID big{};
  big.formatID = 1;
  big.gtrid_length = 64;
  big.bqual_length = 64;
  EXPECT_EQ(gxodbc2_pg_switch.xa_start_entry(&big, 1, TMNOFLAGS), XAER_INVAL);
  for (const char* info : {"UID=gxtest", "DSN=pga;HOST=elsewhere", "DSN=pga;UID", "DSN=a{b}"}) {
    std::string text = info;
    EXPECT_EQ(gxodbc2_pg_switch.xa_open_entry(text.data(), 9, TMNOFLAGS), XAER_INVAL) << info;
  }
  std::string dsn, user, password;
  ASSERT_TRUE(GXODBC2PgParseOpen("pwd=a b;DSN=pga;uid=x", &dsn, &user, &password));
  EXPECT_EQ(dsn, "pga");
  EXPECT_EQ(user, "x");
  EXPECT_EQ(password, "a b");
  // A transaction without work prepares nothing.
  ASSERT_EQ(manager->BeginGlobal(46), XA_OK);
  EXPECT_EQ(manager->CompleteGlobal(46, true), XA_OK);
  EXPECT_EQ(Prepared(), "0");
}

}  // namespace
}  // namespace odbctest
