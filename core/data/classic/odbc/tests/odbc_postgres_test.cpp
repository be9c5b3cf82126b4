// Queries on PostgreSQL 15 through the driver manager and its PostgreSQL
// driver: BIGINT counts, notices, rows, long messages, a refused login.
#include "odbc_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

PgServer& g_pg = PgServer::Get();

class PostgresOdbc : public OdbcTest {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    ASSERT_TRUE(g_pg.Running());
    WriteOdbcIni(g_pg.DataSource("ledger"));
    Start(Conf().Library(1, kDriverManager));
  }
  GXPtr<IGXDataConn> Connect(const char* user = "gxtest") {
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "ledger");
    GXSetValListString(props.get(), "USER", user);
    GXPtr<IGXDataConn> conn;
    EXPECT_EQ(module->CreateConn(0, 1, props.get(), conn.put()), GX_OK) << AllRecords();
    return conn;
  }
  GXPtr<IGXResultSet> Run(IGXDataConn* conn, const char* sql, IGXValList* props = nullptr) {
    GXPtr<IGXResultSet> rs;
    EXPECT_EQ(conn->ExecuteQuery(0, Query(sql).get(), nullptr, props, rs.put()), GX_OK) << AllRecords();
    return rs;
  }
};

TEST_F(PostgresOdbc, CountsAreBigintsReadAsNumbers) {
  GXPtr<IGXDataConn> conn = Connect();
  Run(conn.get(), "CREATE TABLE IF NOT EXISTS ledger (id integer, amount numeric(10,2), memo varchar(40))");
  Run(conn.get(), "DELETE FROM ledger");
  Run(conn.get(), "INSERT INTO ledger SELECT g, g * 1.25, 'memo ' || g FROM generate_series(1, 70) g");
  GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT count(*), sum(amount) FROM ledger");
  unsigned long count = 0;
  EXPECT_EQ(rs->GetValueInt(1, &count), GX_OK);
  EXPECT_EQ(count, 70u);
  char text[32];
  EXPECT_EQ(rs->GetValueString(1, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "70");
  double sum = 0;
  EXPECT_EQ(rs->GetValueDouble(2, &sum), GX_OK);
  EXPECT_DOUBLE_EQ(sum, 1.25 * 70 * 71 / 2);
  rs.reset();

  rs = Run(conn.get(), "SELECT id, memo FROM ledger ORDER BY id");
  unsigned long rows = 0;
  for (HRESULT hr = GX_OK; hr == GX_OK; hr = rs->FetchNext()) ++rows;
  EXPECT_EQ(rows, 70u);
  EXPECT_EQ(module->Stats().connectionsMade.load(), 1u);
}

// A kept statement whose table gained a column since it was prepared: the
// server refuses the old plan, and the text runs again on a new statement.
TEST_F(PostgresOdbc, AKeptStatementOfAChangedTableIsPreparedAgain) {
  GXPtr<IGXDataConn> conn = Connect();
  Run(conn.get(), "DROP TABLE IF EXISTS kept");
  Run(conn.get(), "CREATE TABLE kept (id integer, name varchar(20))");
  Run(conn.get(), "INSERT INTO kept VALUES (1, 'one')");
  const char* all = "SELECT * FROM kept";
  const uint32_t before = module->Stats().statementsReused;
  unsigned long columns = 0;
  for (int round = 0; round < 2; ++round) {
    Run(conn.get(), all)->GetNumColumns(&columns);
    EXPECT_EQ(columns, 2u);
  }
  EXPECT_EQ(module->Stats().statementsReused.load(), before + 1);
  Run(conn.get(), "ALTER TABLE kept ADD COLUMN extra integer DEFAULT 7");
  GXPtr<IGXResultSet> rs = Run(conn.get(), all);
  ASSERT_TRUE(rs);
  rs->GetNumColumns(&columns);
  EXPECT_EQ(columns, 3u);
  unsigned long extra = 0;
  EXPECT_EQ(rs->GetValueInt(3, &extra), GX_OK);
  EXPECT_EQ(extra, 7u);
}

TEST_F(PostgresOdbc, AStatementThatRaisesANoticeSucceeds) {
  GXPtr<IGXDataConn> conn = Connect();
  Run(conn.get(),
      "CREATE OR REPLACE FUNCTION noisy() RETURNS integer AS $$ BEGIN RAISE NOTICE 'hello'; RETURN 42; END; $$ "
      "LANGUAGE plpgsql");
  GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT noisy()");
  unsigned long value = 0;
  EXPECT_EQ(rs->GetValueInt(1, &value), GX_OK);
  EXPECT_EQ(value, 42u);
}

// A server restarted under cached connections: the first query after it
// may meet a connection the server dropped; that connection and the free
// ones cached with it are closed, and the next query runs on a new one.
TEST_F(PostgresOdbc, ARestartedServerIsReachedAgainAtTheNextQuery) {
  {
    GXPtr<IGXDataConn> a = Connect(), b = Connect();
    Run(a.get(), "SELECT 1");
    Run(b.get(), "SELECT 1");
  }
  ASSERT_EQ(module->Stats().connectionsOpen.load(), 2u);  // both cached
  for (const char* how : {"restart", "stop, then start"}) {
    SCOPED_TRACE(how);
    ASSERT_TRUE(g_pg.Stop());
    ASSERT_TRUE(g_pg.Start());
    const uint32_t made = module->Stats().connectionsMade.load();
    {
      // The driver reports the server's end of the session in its own words
      // (S1000 "terminating connection ..."), and knows the connection dead.
      GXPtr<IGXDataConn> conn = Connect();
      GXPtr<IGXResultSet> rs;
      conn->ExecuteQuery(0, Query("SELECT 1").get(), nullptr, nullptr, rs.put());
    }
    for (int i = 0; i < 20; ++i) {
      GXPtr<IGXDataConn> conn = Connect();
      GXPtr<IGXResultSet> rs;
      ASSERT_EQ(conn->ExecuteQuery(0, Query("SELECT 1").get(), nullptr, nullptr, rs.put()), GX_OK)
          << i << AllRecords();
    }
    EXPECT_GT(module->Stats().connectionsMade.load(), made);
    EXPECT_EQ(module->Stats().connectionsOpen.load(), 1u);  // the dead ones are gone
  }
}

// A message longer than the driver's buffer comes cut, as success with
// information: it is read all the same, with its whole SQLSTATE.
TEST_F(PostgresOdbc, ALongMessageIsReadCutWithItsState) {
  GXPtr<IGXDataConn> conn = Connect();
  Run(conn.get(),
      "CREATE OR REPLACE FUNCTION gx_long_error(state text) RETURNS integer AS $$ BEGIN RAISE EXCEPTION USING "
      "MESSAGE = repeat('x', 2000), ERRCODE = state; END; $$ LANGUAGE plpgsql");
  for (const char* state : {"P0001", "40P01"}) {
    SCOPED_TRACE(state);
    GXPtr<IGXResultSet> rs;
    const std::string sql = std::string("SELECT gx_long_error('") + state + "')";
    EXPECT_NE(conn->ExecuteQuery(0, Query(sql.c_str()).get(), nullptr, nullptr, rs.put()), GX_OK);
    GXPtr<IGXError> error;
    ASSERT_EQ(conn->QueryInterface(IID_IGXError, error.put_void()), GX_OK);
    char code[16] = "", message[300] = "";
    error->GetErrorCode(code, sizeof code);
    error->GetErrorMessage(nullptr, message, sizeof message);
    EXPECT_EQ(std::string(code).substr(0, 5), state);
    EXPECT_NE(std::string(message).find("xxxxxxxxxx"), std::string::npos) << message;
    EXPECT_EQ(Records("no diagnostic"), 0u) << AllRecords();
  }
}

TEST_F(PostgresOdbc, ARefusedLoginIsReportedWithItsLabel) {
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "ledger");
  GXSetValListString(props.get(), "USER", "nobody");
  GXSetValListString(props.get(), "PSWD", "pw");
  GXPtr<IGXDataConn> conn;
  EXPECT_EQ(module->CreateConn(0, 1, props.get(), conn.put()), 0x80240011u);
  EXPECT_EQ(Records("connect failed: [new connection]: DSN=ledger,DB=,USER=nobody,PASS=xx"), 1u) << AllRecords();
  EXPECT_NE(ErrorMessage(static_cast<IGXModuleData*>(module.get())).find("nobody"), std::string::npos);
}

}  // namespace
}  // namespace odbctest
