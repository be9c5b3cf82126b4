// Connections: the properties and the cache key, refused and busy logins,
// a cached connection that is gone, transactions and isolation, the SQL
// parser, statement ids and coordinated local transactions.
#include <algorithm>

#include "one_resource_trans.h"
#include "syb2_types.h"
#include "sql_parser_module.h"
#include "syb2_error.h"
#include "syb2_test_support.h"

namespace syb2test {
namespace {

class Syb2Connection : public Syb2Test {
 protected:
  unsigned long Cached(const std::string& key) {
    unsigned long n = 0;
    module->ConnCache()->ConnectionCount(key.c_str(), 0, &n);
    return n;
  }
  static size_t Count(const std::vector<std::string>& sent, const std::string& text) {
    return static_cast<size_t>(std::count(sent.begin(), sent.end(), text));
  }
};

TEST_F(Syb2Connection, PropertiesChooseServerDatabaseAndKey) {
  Start();
  const std::string dir2 = Path("srv2");
  const std::string user20 = "abcdefghijklmnopqrst";  // 20 characters, used whole
  ASSERT_EQ(gxct_add_login(Path("srv1").c_str(), user20.c_str(), "pw", "pubs"), CS_SUCCEED);
  struct Case {
    const char* db;
    const char* user;
    const char* password;
    const char* key;
    const char* use;  // the USE sent
  } cases[] = {
      {"srv1:pubs", "sa", "secret", "books/srv1:pubs", "USE pubs"},
      {"srv2:pubs", "sa", "secret", "books/srv2:pubs", "USE pubs"},  // another server: another item
      {"other", "sa", "secret", "books/:other", "USE other"},         // the default server
      {"srv1:pubs", user20.c_str(), "pw", "books/srv1:pubs", "USE pubs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.db) + " " + c.user);
    gxct_reset();
    GXPtr<GXSYB2Connection> conn = Connect(0, Props(c.db, c.user, c.password).get());
    ASSERT_TRUE(conn);
    EXPECT_EQ(Count(Sent(), c.use), 1u);
    EXPECT_GE(Cached(c.key), 1u);
  }
  EXPECT_EQ(Cached("books/srv1:pubs"), 2u) << "sa and the 20-character user are two logins of one item";
  EXPECT_EQ(Cached("books/srv2:pubs"), 1u);

  // A database that is no name: refused, nothing sent, nothing cached.
  gxct_reset();
  for (const char* db : {"srv1:pubs; DROP TABLE marker", "srv1:", "srv1:1abc", "srv1:a b"}) {
    SCOPED_TRACE(db);
    Connect(GX_JDBC_CONN_NOT_CACHED, Props(db).get(), GXE_NOTAVAILABLE);
  }
  for (const std::string& text : Sent()) EXPECT_EQ(text.find("USE"), std::string::npos) << text;
  EXPECT_EQ(Records(GXM_SYB2_BADDATABASE), 4u);
}

TEST_F(Syb2Connection, RefusedAndBusyLogins) {
  Start();
  // A wrong password fails at once with the server's text; the free
  // connection of the right login stays.
  Connect(0, Props().get()).reset();
  EXPECT_EQ(Cached("books/srv1:pubs"), 1u);
  GXPtr<GXSYB2Connection> none = Connect(0, Props("srv1:pubs", "sa", "wrong").get(), 0x80240011);
  EXPECT_FALSE(none);
  EXPECT_EQ(Records(GXM_SYB2_RECORD, "4002"), 1u) << AllRecords();
  EXPECT_EQ(Cached("books/srv1:pubs"), 1u);
  EXPECT_EQ(Records(GXM_SYB2_CONNECTFAILED, "[new connection]: DSN=books,DB=srv1:pubs,USER=sa,PASS=xxxxx"), 1u);
  EXPECT_EQ(AllRecords().find("wrong"), std::string::npos) << "the password is never written";

  // Busy twice under flag 1: two attempts, then 0x80240019 logged with
  // the cascade's step.
  gxct_script_login("srv1", "sa", GXCT_LOGIN_BUSY, 2);
  Connect(GX_JDBC_CONN_NOT_CACHED, Props().get(), GXE_JDBC_NOCACHEDCONN);
  EXPECT_EQ(Records(GXM_SYB2_CONNECTFAILED, "[new connection]: DSN=books,DB=srv1:pubs,USER=sa,PASS=xxxxxx"), 1u)
      << AllRecords();
  // The script is used up: the next login works.
  EXPECT_TRUE(Connect(GX_JDBC_CONN_NOT_CACHED, Props().get()));
}

TEST_F(Syb2Connection, AFreeConnectionIsResetAndAGoneOneReplaced) {
  Start();
  GXSYB2Connection* first = nullptr;
  {
    GXPtr<GXSYB2Connection> conn = Connect(0, Props().get());
    first = conn.get();
    ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
    ASSERT_EQ(conn->Run("CREATE TABLE t (x int)", "test"), GX_OK);
  }
  // Handed out again: "rollback tran" ended what its last user left open.
  gxct_reset();
  GXPtr<GXSYB2Connection> again = Connect(0, Props().get());
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"rollback tran"}));
  char on = 0;
  again->GetAutoCommit(&on);
  EXPECT_EQ(on, 1);
  EXPECT_TRUE(Rows("SELECT name FROM sqlite_master WHERE name = 't'").empty());
  again.reset();

  // Cut off while free: the reset finds it gone (167), its login's free
  // connections are closed and a new one is opened (whose USE meets the
  // same cut, as every connection of the login does until the reset).
  gxct_script_disconnect("srv1", "sa");
  Connect(0, Props().get(), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(GXM_SYB2_RECORD, "CreateConnInternal USE pubs"), 1u) << AllRecords();
  EXPECT_EQ(Cached("books/srv1:pubs"), 0u) << "the dead one was closed, the new one never cached";
  gxct_reset();
  GXPtr<GXSYB2Connection> fresh = Connect(0, Props().get());
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->Run("SELECT 1", "test"), GX_OK);
  EXPECT_EQ(Cached("books/srv1:pubs"), 1u);
}

TEST_F(Syb2Connection, TransactionsFollowTheMode) {
  Start();
  GXPtr<GXSYB2Connection> conn = Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
  ASSERT_EQ(conn->Run("CREATE TABLE t (x int)", "test"), GX_OK);
  // Manual mode: a rollback leaves nothing, a commit keeps and opens the next.
  ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
  ASSERT_EQ(conn->Run("INSERT INTO t VALUES (1)", "test"), GX_OK);
  ASSERT_EQ(conn->Rollback(), GX_OK);
  ASSERT_EQ(conn->Run("INSERT INTO t VALUES (2)", "test"), GX_OK);
  gxct_reset();
  ASSERT_EQ(conn->Commit(), GX_OK);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"commit tran", "begin tran"}));
  EXPECT_EQ(Rows("SELECT x FROM t"), (std::vector<std::string>{"2"}));
  // Auto-commit: Commit opens no transaction, so a later write survives the
  // connection's release and reuse.
  ASSERT_EQ(conn->SetAutoCommit(1), GX_OK);
  gxct_reset();
  ASSERT_EQ(conn->Commit(), GX_OK);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"commit tran"}));
  ASSERT_EQ(conn->Run("INSERT INTO t VALUES (3)", "test"), GX_OK);
  conn.reset();
  GXPtr<GXSYB2Connection> other = Connect(0, Props().get());
  other.reset();
  other = Connect(0, Props().get());
  EXPECT_EQ(Rows("SELECT x FROM t ORDER BY x"), (std::vector<std::string>{"2", "3"}));

  // Isolation: 8 is level 3; 4 and 0 are refused and logged, the level kept.
  gxct_reset();
  ASSERT_EQ(other->SetTransactionIsolation(GX_JDBC_TRANSACTION_SERIALIZABLE), GX_OK);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"SET TRANSACTION ISOLATION LEVEL 3"}));
  for (unsigned long level : {4ul, 0ul, 3ul})
    EXPECT_EQ(other->SetTransactionIsolation(level), GXE_NOTAVAILABLE) << level;
  unsigned long level = 0;
  other->GetTransactionIsolation(&level);
  EXPECT_EQ(level, 8u);
  EXPECT_EQ(Records(GXM_SYB2_NOISOLATION, "REPEATABLE_READ"), 1u);
  EXPECT_EQ(Records(GXM_SYB2_NOISOLATION, "TRANSACTION_NONE"), 1u);
  EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(Syb2Connection, CoordinatedTransactionsCommitOrRollBack) {
  Start();
  GXPtr<GXSYB2Connection> conn = Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
  ASSERT_EQ(conn->Run("CREATE TABLE t (x int)", "test"), GX_OK);
  for (bool commit : {true, false}) {
    SCOPED_TRACE(commit);
    auto trans = GXPtr<OneResourceTrans>::Adopt(new OneResourceTrans);
    ASSERT_EQ(module->RegisterTrans(trans.get(), conn.get()), GX_OK);
    EXPECT_EQ(module->RegisterTrans(trans.get(), conn.get()), GX_OK) << "enrolled already";
    ASSERT_EQ(conn->Run(commit ? "INSERT INTO t VALUES (1)" : "INSERT INTO t VALUES (2)", "test"), GX_OK);
    ASSERT_EQ(commit ? trans->Commit() : trans->Rollback(), GX_OK);
  }
  EXPECT_EQ(Rows("SELECT x FROM t"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(module->RegisterTrans(nullptr, conn.get()), GX_OK);
}

TEST_F(Syb2Connection, NativeSQLTranslatesOnlyWhenSwitchedOn) {
  auto parser = GXPtr<GXSQLParser>::Adopt(new GXSQLParser);
  for (const char* lines : {"EnableSQLParser = 0\n", ""}) {
    SCOPED_TRACE(lines);
    Start(lines);
    ASSERT_EQ(parser->Init(context.get()), GX_OK);
    module->Uninit(nullptr);
    ASSERT_EQ(module->Init(context.get()), GX_OK);  // a first Init again: it takes the parser
    GXPtr<GXSYB2Connection> conn = Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
    char out[128] = "untouched";
    const char* sql = "SELECT * FROM a, b WHERE a.x = b.y(+)";
    ASSERT_EQ(conn->NativeSQL(sql, out, sizeof out), GX_OK);
    if (*lines) {
      EXPECT_STREQ(out, "untouched");
    } else {
      EXPECT_NE(std::string(out).find("*="), std::string::npos) << out;
      char small[8];
      EXPECT_EQ(conn->NativeSQL(sql, small, sizeof small), GXE_SQLPARSER_NOROOM);
    }
    EXPECT_EQ(conn->NativeSQL(nullptr, out, sizeof out), GXE_POINTER);
    EXPECT_EQ(conn->NativeSQL(sql, out, 0), GXE_POINTER);
    conn.reset();
    parser->Uninit(nullptr);
    Stop();
  }
}

CS_INT FailingProcedure(gxct_call*, void*) { return 7; }

TEST_F(Syb2Connection, StatementIdsAndCommandResults) {
  Start();
  for (int i = 0; i < 4; ++i) Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
  GXPtr<GXSYB2Connection> conn = Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
  ASSERT_EQ(conn->Run("CREATE TABLE t (x int, y varchar(10))", "test"), GX_OK);
  GXSYB2Prepared first, second;
  ASSERT_EQ(conn->DAEPrepareQuery("INSERT INTO t VALUES (:x, ?)", &first), GX_OK) << AllRecords();
  EXPECT_EQ(first.id, "AAAAAFAAA");
  EXPECT_EQ(first.sql, "INSERT INTO t VALUES (?, ?)");
  ASSERT_TRUE(first.markers);
  const char* marker = nullptr;
  GXGetValListString(first.markers.get(), "1", &marker);
  EXPECT_STREQ(marker, ":x");
  ASSERT_EQ(conn->DAEPrepareQuery("SELECT x FROM t", &second), GX_OK);
  EXPECT_EQ(second.id, "AAAAAFAAB");
  EXPECT_FALSE(second.markers);
  // A text the server refuses: its text in the connection's chain.
  GXSYB2Prepared refused;
  EXPECT_EQ(conn->DAEPrepareQuery("SELECT nothing FROM nowhere", &refused), GXE_NOTAVAILABLE);
  EXPECT_FALSE(refused.cda);
  // A prepared query read through an updatable cursor of its own.
  ASSERT_EQ(conn->Run("INSERT INTO t VALUES (1, 'a')", "test"), GX_OK);
  ASSERT_EQ(second.cda->prepareExec("c1", 1, second.id.c_str(), true), GX_OK) << AllRecords();
  ASSERT_EQ(second.cda->execute(), GX_OK) << AllRecords();
  CS_INT columns = 0;
  EXPECT_EQ(second.cda->getNumColumns(&columns), GX_OK);
  EXPECT_EQ(columns, 1);
  second.cda->cleanupCmd();

  // Calls: the escape parsed into the procedure, its markers and literals.
  GXSYB2Call call;
  ASSERT_EQ(conn->DAEPrepareCall("{? = call p(?, 5)}", &call), GX_OK);
  EXPECT_EQ(call.procedure, "p");
  EXPECT_EQ(call.returnKey, "1");
  ASSERT_TRUE(call.markers && call.literals);
  GXGetValListString(call.markers.get(), "2", &marker);
  EXPECT_STREQ(marker, "?");
  EXPECT_EQ(call.positions[1], 1u);
  int literal = 0;
  GXGetValListInt(call.literals.get(), "3", &literal);
  EXPECT_EQ(literal, 5);
  for (const char* bad : {"{call p", "{? = call }", ""}) {
    GXSYB2Call refusedCall;
    EXPECT_EQ(conn->DAEPrepareCall(bad, &refusedCall), GXE_NOTAVAILABLE) << bad;
  }
  // The prepared statement object over it.
  IGXDBPreparedStatement* ps = nullptr;
  EXPECT_EQ(conn->PrepareStatement("SELECT x FROM t", 1003, 1007, &ps), GX_OK);
  ASSERT_TRUE(ps);
  ps->Release();
  ps = nullptr;
  conn->Close();
  EXPECT_EQ(conn->PrepareStatement("SELECT x FROM t", 1003, 1007, &ps), GXE_JDBC_CONNCLOSED);

  // A procedure whose status is not 0 fails its execution.
  ASSERT_EQ(gxct_register_procedure("failing", FailingProcedure, nullptr), CS_SUCCEED);
  auto cda = GXPtr<gxsyb::GXCda>::Adopt(new gxsyb::GXCda(conn->Handle(), conn.get()));
  ASSERT_EQ(cda->prepareCall("failing"), GX_OK);
  EXPECT_EQ(cda->execute(), GXE_NOTAVAILABLE);
  EXPECT_EQ(cda->returnStatus(), 7);
  gxct_unregister_procedure("failing");
  // The connection is usable after it.
  EXPECT_EQ(conn->Run("SELECT 1", "test"), GX_OK);
}

TEST_F(Syb2Connection, TheColumnsOfAResultAreDescribed) {
  Start();
  GXPtr<GXSYB2Connection> conn = Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
  ASSERT_EQ(conn->Run("CREATE TABLE t (id numeric(10,0) identity, a varchar(10), b text, c int)", "test"), GX_OK);
  ASSERT_EQ(conn->Run("INSERT INTO t (a, b, c) VALUES ('x', 'long', 3)", "test"), GX_OK);
  auto cda = GXPtr<gxsyb::GXCda>::Adopt(new gxsyb::GXCda(conn->Handle(), conn.get()));
  // The stand-in names an expression by its text; an empty alias stands for a server that
  // reports none.
  ASSERT_EQ(cda->executeDirect("SELECT id, a, b, c, c, 1 + 1 AS \"\" FROM t"), GX_OK) << AllRecords();
  std::vector<syb2::GXSYB2Column> columns;
  std::string duplicate;
  ASSERT_EQ(syb2::DescribeColumns(*cda.get(), &columns, &duplicate), GX_OK) << AllRecords();
  ASSERT_EQ(columns.size(), 6u);
  std::vector<std::string> names;
  for (const auto& c : columns) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"id", "a", "b", "c", "c", "6"})) << "an expression by its position";
  EXPECT_EQ(duplicate, "c");
  EXPECT_TRUE(columns[0].identity);
  EXPECT_FALSE(columns[1].identity);
  EXPECT_EQ(columns[1].bind.datatype, CS_CHAR_TYPE);
  EXPECT_EQ(columns[1].bind.maxlength, 11);
  EXPECT_TRUE(columns[2].longData);
  EXPECT_EQ(columns[3].bind.datatype, CS_INT_TYPE);
  EXPECT_EQ(columns[3].kind, 6);
}

TEST_F(Syb2Connection, TheFrontEndHandsOutTheDriversConnections) {
  StartFront();
  GXPtr<IGXDBConnection> conn;
  ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, Props().get(), conn.put()), GX_OK) << AllRecords();
  EXPECT_EQ(conn->SetAutoCommit(0), GX_OK);
  EXPECT_EQ(conn->Rollback(), GX_OK);
  char closed = 1;
  EXPECT_EQ(conn->IsClosed(&closed), GX_OK);
  EXPECT_EQ(closed, 0);
}

}  // namespace
}  // namespace syb2test
