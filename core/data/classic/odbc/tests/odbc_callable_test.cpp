// Stored-procedure calls on PostgreSQL: the call text, IN and OUT
// parameters through GetParams, results walked one by one, refusals.
#include "odbc_callable.h"
#include "odbc_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

// Bound before main runs. Whether the server is really up is checked in each SetUp.
PgServer& g_pg = PgServer::Get();

TEST(CallText, TheProcedureAndItsOwnerAreFound) {
  // Text without braces is wrapped as {call ...}, and text that has them stays as it is, spaces
  // and case included. The owner is what stands before the dot, so pkg.proc gives "pkg" and
  // "proc". In the last row everything up to the parenthesis counts as the name. The parser does
  // not refuse it; PrepareCall does, as RefusalsNameTheirCause shows.
  const struct {
    const char* text;
    const char* statement;
    const char* owner;
    const char* procedure;
  } cases[] = {
      {"f(?, ?)", "{call f(?, ?)}", "", "f"},
      {"{call f(?, ?)}", "{call f(?, ?)}", "", "f"},
      {"{ ? = call pkg.proc(:a, :b)}", "{ ? = call pkg.proc(:a, :b)}", "pkg", "proc"},
      {"{CALL  p }", "{CALL  p }", "", "p"},
      {"{call p}", "{call p}", "", "p"},
      {"{call x; DROP TABLE t(?)}", "{call x; DROP TABLE t(?)}", "", "x; DROP TABLE t"},
  };
  for (const auto& c : cases) {
    const GXOdbcCallText call = GXOdbcParseCall(c.text);
    EXPECT_EQ(call.statement, c.statement) << c.text;
    EXPECT_EQ(call.owner, c.owner) << c.text;
    EXPECT_EQ(call.procedure, c.procedure) << c.text;
  }
}

class CallableOdbc : public OdbcTest {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against a
    // server that is down.
    ASSERT_TRUE(g_pg.Running());
    WriteSharedDataSources(g_pg.DataSource("pgbooks"));
    Start(Conf().Library(1, kDriverManager));
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "pgbooks");
    GXSetValListString(props.get(), "USER", "gxtest");
    ASSERT_EQ(module->CreateConn(0x1, 1, props.get(), conn.put()), GX_OK) << AllRecords();
    Exec("CREATE OR REPLACE FUNCTION twice(IN a integer, OUT b integer) AS $$ SELECT a * 2 $$ LANGUAGE sql");
    Exec("CREATE OR REPLACE FUNCTION greet(IN who varchar, OUT hello varchar, OUT size integer) AS "
         "$$ SELECT 'hello ' || who, length(who) $$ LANGUAGE sql");
  }
  void TearDown() override {
    // The connection is released before the base class takes down the module that made it.
    conn.reset();
    OdbcTest::TearDown();
  }
  void Exec(const char* sql) {
    GXPtr<IGXResultSet> rs;
    // A fatal assertion leaves only this helper. The failure is recorded, but the calling test
    // goes on.
    ASSERT_EQ(conn->ExecuteQuery(0, Query(sql).get(), nullptr, nullptr, rs.put()), GX_OK) << sql << AllRecords();
  }
  // Returns null when the preparation fails, so callers assert on the pointer before they use it.
  GXPtr<IGXCallableStmt> Prepare(const char* text) {
    GXPtr<IGXCallableStmt> call;
    EXPECT_EQ(conn->PrepareCall(0, Query(text).get(), nullptr, nullptr, call.put()), GX_OK) << text << AllRecords();
    return call;
  }
  GXPtr<IGXDataConn> conn;
};

TEST_F(CallableOdbc, InAndOutParametersComeBackThroughGetParams) {
  GXPtr<IGXCallableStmt> call = Prepare("{call twice(?, ?)}");
  ASSERT_TRUE(call);
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  // Values for "?" markers are looked up by position, counted from 1.
  GXSetValListInt(values.get(), "1", 21);
  // An OUT parameter needs an entry as well, although its value is only a placeholder: a marker
  // without one makes Execute fail, as the next test shows.
  GXSetValListInt(values.get(), "2", 0);
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(call->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  GXPtr<IGXValList> out;
  ASSERT_EQ(call->GetParams(0, out.put()), GX_OK);
  EXPECT_EQ(GXGetValListInt(out.get(), "2"), 42) << AllRecords();

  // Named markers: looked up by name; "&" ones are input only.
  GXPtr<IGXCallableStmt> greet = Prepare("greet(&who, :hello, :size)");
  ASSERT_TRUE(greet);
  auto named = GXPtr<IGXValList>::Adopt(GXCreateValList());
  // The marker's first character is part of the name, in the values given and in those read back.
  GXSetValListString(named.get(), "&who", "O'Brien");
  GXSetValListString(named.get(), ":hello", "");
  GXSetValListInt(named.get(), ":size", 0);
  ASSERT_EQ(greet->Execute(0, named.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  ASSERT_EQ(greet->GetParams(0, out.put()), GX_OK);
  const char* hello = nullptr;
  EXPECT_EQ(GXGetValListString(out.get(), ":hello", &hello), GX_OK);
  EXPECT_STREQ(hello, "hello O'Brien");
  // "O'Brien" has seven characters. The quote counts as one of them, so it was neither doubled nor
  // lost on the way.
  EXPECT_EQ(GXGetValListInt(out.get(), ":size"), 7);
  EXPECT_NE(GXGetValListString(out.get(), "&who", &hello), GX_OK);
}

TEST_F(CallableOdbc, RefusalsNameTheirCause) {
  GXPtr<IGXCallableStmt> call = Prepare("{call twice(?, ?)}");
  ASSERT_TRUE(call);
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(values.get(), "1", 21);
  GXPtr<IGXResultSet> rs;
  // Only "1" has a value, so the second marker stops the call, and the log names it as :2.
  EXPECT_EQ(call->Execute(0, values.get(), nullptr, nullptr, rs.put()), 0x8024000Du);
  EXPECT_EQ(Records("no value for parameter :2"), 1u) << AllRecords();

  // Before any walk: no count.
  long count = 0;
  EXPECT_EQ(call->GetRowCount(&count), GX_OK);
  // count was 0 before the call, so the -1 was written by it: "not known" is a successful answer
  // here.
  EXPECT_EQ(count, -1);

  GXPtr<IGXCallableStmt> none;
  // The name parsed from this text is "x; DROP TABLE t", which no procedure has. The statement is
  // refused while it is being prepared, and the caller's pointer stays null.
  EXPECT_EQ(conn->PrepareCall(0, Query("{call x; DROP TABLE t(?)}").get(), nullptr, nullptr, none.put()),
            0x80240011u);
  EXPECT_FALSE(none);
  EXPECT_EQ(conn->PrepareCall(0, nullptr, nullptr, nullptr, none.put()), 0x80240002u);
}

TEST_F(CallableOdbc, ResultsAreWalkedOneByOne) {
  // An in-out parameter: the driver fills it from the first row at once,
  // through whatever columns are bound then.
  Exec("DROP FUNCTION IF EXISTS numbers(integer)");
  // Plain CREATE fails if a former run left the function behind, hence the DROP before it. With n
  // = 3 the function returns the rows 1, 2 and 3.
  Exec("CREATE FUNCTION numbers(INOUT n integer) RETURNS SETOF integer AS "
       "$$ SELECT generate_series(1, n) $$ LANGUAGE sql");
  GXPtr<IGXCallableStmt> call = Prepare("{call numbers(?)}");
  ASSERT_TRUE(call);
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(values.get(), "1", 3);
  // This form hands out no result set. The walk starts with GetMoreResults, and GetResultSet then
  // fetches the current one.
  ASSERT_EQ(call->ExecuteMultipleRS(0, values.get(), nullptr, nullptr), GX_OK) << AllRecords();
  char has = 0;
  ASSERT_EQ(call->GetMoreResults(&has), GX_OK);
  EXPECT_EQ(has, 1);
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(call->GetResultSet(rs.put()), GX_OK);
  ASSERT_TRUE(rs);
  unsigned long sum = 0, v = 0;
  // A result set arrives already on its first row, so the value is read before the first
  // FetchNext. Fetching first would skip the 1 and give 5 instead of 1 + 2 + 3 = 6.
  do {
    rs->GetValueInt(1, &v);
    sum += v;
  } while (rs->FetchNext() == GX_OK);
  EXPECT_EQ(sum, 6u);
  rs.reset();
  ASSERT_EQ(call->GetMoreResults(&has), GX_OK);
  EXPECT_EQ(has, 0);
  // Past the last result the call still succeeds and gives null, so callers must test the pointer
  // and not the return code.
  EXPECT_EQ(call->GetResultSet(rs.put()), GX_OK);
  EXPECT_FALSE(rs);

  // Execute hands the first result out at once.
  ASSERT_EQ(call->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK);
  ASSERT_TRUE(rs);
  rs->GetValueInt(1, &v);
  EXPECT_EQ(v, 1u);
  EXPECT_EQ(call->Close(), GX_OK);
}

// On Oracle a procedure the catalogue does not report is described from
// ALL_ARGUMENTS, asked with its name and package bound as values.
TEST_F(OdbcTest, OracleProceduresAreDescribedFromTheDictionary) {
  Start(Conf().Library(1, GX_FAKE_ODBC, "FAKE"));
  Fake fake(GX_FAKE_ODBC);
  // Scripted ahead of CreateConn, so that the connection sees an Oracle database from the start.
  fake.Script("dbms", "Oracle");
  fake.Script("bindparameter.rc", "0");
  fake.Script("procedurecolumns.rc", "0");
  // One type/direction pair for each parameter in order: :n is a NUMBER going in, :s a VARCHAR2
  // coming out. The directions checked after Execute come from here.
  fake.Script("dictionary", "NUMBER/IN,VARCHAR2/OUT");
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "orcl");
  GXPtr<IGXDataConn> conn;
  ASSERT_EQ(module->CreateConn(0x1, 1, props.get(), conn.put()), GX_OK) << AllRecords();
  GXPtr<IGXCallableStmt> call;
  ASSERT_EQ(conn->PrepareCall(0, Query("{call pkg.proc(:n, :s)}").get(), nullptr, nullptr, call.put()), GX_OK)
      << AllRecords();
  // The names are bound in upper case, as Oracle keeps unquoted identifiers: proc is asked for as
  // PROC and pkg as PKG.
  EXPECT_EQ(fake.Get("bind.1.text"), "PROC");
  EXPECT_EQ(fake.Get("bind.2.text"), "PKG");
  // The library sees only "?" markers. The names :n and :s are kept on the statement's side to
  // find the values at Execute.
  EXPECT_EQ(fake.Get("last.prepared"), "{call pkg.proc(?, ?)}");

  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(values.get(), ":n", 5);
  GXSetValListString(values.get(), ":s", "");
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(call->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  // The bind entries now hold the call's own parameters, which have replaced the two names bound
  // for the dictionary query.
  EXPECT_EQ(fake.Get("bind.1.dir"), std::to_string(SQL_PARAM_INPUT));
  EXPECT_EQ(fake.Get("bind.2.dir"), std::to_string(SQL_PARAM_OUTPUT));

  // Neither the catalogue nor the dictionary knows it: no statement.
  fake.Script("dictionary", "");
  GXPtr<IGXCallableStmt> none;
  EXPECT_EQ(conn->PrepareCall(0, Query("{call pkg.gone(?)}").get(), nullptr, nullptr, none.put()), 0x8024000Du);
  EXPECT_FALSE(none);
  EXPECT_EQ(Records("cannot determine parameter types"), 1u) << AllRecords();
}

}  // namespace
}  // namespace odbctest
