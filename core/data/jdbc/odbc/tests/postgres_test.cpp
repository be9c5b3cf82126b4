// Connections to a PostgreSQL server of the tests' own through the driver
// manager: modes read back from the server, a connection the server ends,
// local transactions that keep or undo their rows, and long messages. The SQL runs on the
// connection's own handle (the driver's statements are not used here).
#include "odbc2_connection.h"
#include "odbc2_test_support.h"
#include "one_resource_trans.h"
#include "pg_server.h"

namespace odbctest {
namespace {

PgServer& server = PgServer::Get();

class Odbc2Postgres : public Odbc2Test {
 protected:
  void SetUp() override {
    Odbc2Test::SetUp();
    ASSERT_TRUE(server.Running());
    WriteSharedDataSources(server.DataSource("pgbooks"));
    Start(Conf2().Library(1, kDriverManager));
    props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "pgbooks");
    GXSetValListString(props.get(), "USER", "gxtest");
  }
  void TearDown() override {
    props.reset();
    Odbc2Test::TearDown();
  }
  GXPtr<GXODBC2Connection> Connect(HRESULT expect = GX_OK) {
    IGXDBConnection* conn = nullptr;
    EXPECT_EQ(module->CreateConn(0, 1, props.get(), &conn), expect) << AllRecords();
    return GXPtr<GXODBC2Connection>::Adopt(static_cast<GXODBC2Connection*>(conn));
  }
  // Runs `sql` on the connection's handle; the first column of its first row.
  static std::string Sql(GXODBC2Connection* conn, const std::string& sql) {
    const odbc2_vector_t* v = conn->Odbc();
    SQLHSTMT h = SQL_NULL_HSTMT;
    if (!GXOdbcOk(v->SQLAllocStmt(conn->Handle(), &h))) return "<no statement>";
    std::string result = "<failed>";
    if (GXOdbcOk(v->SQLExecDirect(h, (SQLCHAR*)sql.c_str(), SQL_NTS))) {
      result.clear();
      SQLSMALLINT columns = 0;
      v->SQLNumResultCols(h, &columns);
      char text[256] = "";
      SQLLEN length = 0;
      if (columns > 0 && GXOdbcOk(v->SQLFetch(h)) &&
          GXOdbcOk(v->SQLGetData(h, 1, SQL_C_CHAR, text, sizeof text, &length)))
        result = length == SQL_NULL_DATA ? "<null>" : text;
    }
    v->SQLFreeStmt(h, SQL_DROP);
    return result;
  }
  GXPtr<IGXValList> props;
};

TEST_F(Odbc2Postgres, IsolationAndReadOnlyReachTheServer) {
  GXPtr<GXODBC2Connection> conn = Connect();
  ASSERT_TRUE(conn);
  EXPECT_EQ(conn->DbmsName(), "PostgreSQL");
  ASSERT_EQ(conn->SetTransactionIsolation(GX_JDBC_TRANSACTION_SERIALIZABLE), GX_OK);
  EXPECT_EQ(Sql(conn.get(), "SHOW transaction_isolation"), "serializable");
  ASSERT_EQ(conn->SetTransactionIsolation(GX_JDBC_TRANSACTION_REPEATABLE_READ), GX_OK);
  EXPECT_EQ(Sql(conn.get(), "SHOW transaction_isolation"), "repeatable read");
  // The PostgreSQL driver takes the access mode and leaves the session as
  // it is; the connection keeps what it was told.
  ASSERT_EQ(conn->SetReadOnly(1), GX_OK);
  char on = 0;
  conn->IsReadOnly(&on);
  EXPECT_EQ(on, 1);
  EXPECT_EQ(Sql(conn.get(), "SHOW transaction_read_only"), "off");
}

TEST_F(Odbc2Postgres, AConnectionTheServerEndsIsNeverHandedOutAgain) {
  std::string firstPid;
  {
    GXPtr<GXODBC2Connection> conn = Connect();
    ASSERT_TRUE(conn);
    firstPid = Sql(conn.get(), "SELECT pg_backend_pid()");
    ASSERT_EQ(server.Psql("SELECT pg_terminate_backend(" + firstPid + ")"), 0);
    // The next call on it finds the connection lost.
    EXPECT_EQ(conn->SetTransactionIsolation(GX_JDBC_TRANSACTION_SERIALIZABLE), GXE_NOTAVAILABLE);
    char dead = 0;
    module->ConnCache()->IsConnectionDead(conn->Login().key.c_str(), "gxtest", "", 0, &dead);
    EXPECT_EQ(dead, 1) << AllRecords();
  }
  GXPtr<GXODBC2Connection> next = Connect();
  ASSERT_TRUE(next);
  const std::string pid = Sql(next.get(), "SELECT pg_backend_pid()");
  EXPECT_NE(pid, firstPid);
  EXPECT_NE(pid, "<failed>");
}

TEST_F(Odbc2Postgres, ALocalTransactionKeepsOrUndoesItsRows) {
  GXPtr<GXODBC2Connection> conn = Connect();
  ASSERT_TRUE(conn);
  Sql(conn.get(), "DROP TABLE IF EXISTS odbc2_trans");
  ASSERT_EQ(Sql(conn.get(), "CREATE TABLE odbc2_trans (id integer)"), "");
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit ? "commit" : "rollback");
    auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
    ASSERT_EQ(module->RegisterTrans(0, trans.get(), conn.get()), GX_OK);
    ASSERT_EQ(Sql(conn.get(), commit ? "INSERT INTO odbc2_trans VALUES (1)" : "INSERT INTO odbc2_trans VALUES (2)"),
              "");
    ASSERT_EQ(commit ? trans->Commit() : trans->Rollback(), GX_OK);
    char on = 0;
    conn->GetAutoCommit(&on);
    EXPECT_EQ(on, 1);
  }
  EXPECT_EQ(Sql(conn.get(), "SELECT string_agg(id::text, ',') FROM odbc2_trans"), "1");
  Sql(conn.get(), "DROP TABLE odbc2_trans");
}

// A message longer than the driver's buffer comes cut, as success with
// information: it is read all the same, with its whole SQLSTATE, and a
// connection-class state still marks the connection dead.
TEST_F(Odbc2Postgres, ALongMessageIsReadCutWithItsState) {
  GXPtr<GXODBC2Connection> conn = Connect();
  ASSERT_TRUE(conn);
  ASSERT_EQ(Sql(conn.get(),
                "CREATE OR REPLACE FUNCTION gx_long_error(state text) RETURNS integer AS $$ BEGIN RAISE EXCEPTION "
                "USING MESSAGE = repeat('x', 2000), ERRCODE = state; END; $$ LANGUAGE plpgsql"),
            "");
  const struct {
    const char* state;
    char dead;
  } cases[] = {{"P0001", 0}, {"40P01", 0}, {"08006", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    GXPtr<GXODBC2Connection> on = Connect();
    ASSERT_TRUE(on);
    GXPtr<IGXDBStatement> statement;
    ASSERT_EQ(on->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, statement.put()), GX_OK);
    GXPtr<IGXDBResultSet> rs;
    const std::string sql = std::string("SELECT gx_long_error('") + c.state + "')";
    EXPECT_NE(statement->ExecuteQuery(sql.c_str(), rs.put()), GX_OK);
    GXPtr<IGXDBError> error;
    ASSERT_EQ(statement->QueryInterface(IID_IGXDBError, error.put_void()), GX_OK);
    char state[16] = "", message[512] = "";
    ASSERT_EQ(error->GetState(state, sizeof state), GX_OK);
    EXPECT_STREQ(state, c.state);
    error->GetErrorMessage(nullptr, message, sizeof message);
    EXPECT_NE(std::string(message).find(std::string("(") + c.state + "): "), std::string::npos) << message;
    EXPECT_NE(std::string(message).find("xxxxxxxxxx"), std::string::npos) << message;
    EXPECT_EQ(Records(GXM_ODBC2_NODIAG), 0u) << AllRecords();
    char dead = 0;
    module->ConnCache()->IsConnectionDead(on->Login().key.c_str(), "gxtest", "", 0, &dead);
    EXPECT_EQ(dead, c.dead);
  }
}

}  // namespace
}  // namespace odbctest
