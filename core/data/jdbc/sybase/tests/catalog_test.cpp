// The database metadata's catalog operations through the front end
// (libdataaccess2) on the stand-in: what each sends (a caller's text only
// as a literal, a procedure's null or empty argument as NULL) and the rows
// it answers, as one table; the JDBC type codes of GetColumns; keys,
// privileges, indexes and databases; a name holding a quote; a procedure
// that answers only its status; a statement too long; the trace.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "syb2_db_metadata.h"
#include "syb2_test_support.h"

namespace syb2test {
namespace {

using Lines = std::vector<std::string>;

// Fixture for the catalog tests. Each test starts with three tables, an index and two grants made
// through conn, and with meta, the metadata object taken from that connection. The tests call
// meta, compare rows through Read, and look up the statement that was sent through SentText. meta
// depends on conn, so wherever conn is replaced or taken down, meta is released first.
class Syb2Catalog : public Syb2FrontTest {
 protected:
  void SetUp() override {
    Syb2FrontTest::SetUp();
    Tables();
  }
  // ASSERT in a helper like this leaves only the helper, but googletest does not run a test's body
  // after a fatal failure in SetUp, so no test runs on half-made tables.
  void Tables() {
    Exec("create table dept (deptno int primary key, dname varchar(20) not null)");
    Exec("create table emp (empno numeric(6,0) primary key, ename varchar(20), dept int references dept(deptno))");
    // The name contains "emp" on purpose. Lookups by table name match anywhere in the name, so
    // asking for emp must bring old_emp too, and several expected row lists depend on it.
    Exec("create table old_emp (id int)");
    Exec("create index emp_name on emp(ename)");
    // The two grants differ so that each privilege query has one row to find. This one is on a
    // single column and grantable, and appears as "emp|ename|adams|UPDATE|YES" among the column
    // privileges. The next covers the whole table without the grant option, and appears as
    // "emp|adams|SELECT" among the table privileges.
    ASSERT_EQ(gxct_grant(Path("srv1").c_str(), "pubs", "emp", "UPDATE", "adams", "ename", CS_TRUE, nullptr),
              CS_SUCCEED);
    ASSERT_EQ(gxct_grant(Path("srv1").c_str(), "pubs", "emp", "SELECT", "adams", nullptr, CS_FALSE, nullptr),
              CS_SUCCEED);
    meta = Meta();
    ASSERT_TRUE(meta);
  }
  // The front end and its connection started again with `lines` for the
  // driver (the tables stay).
  void Restart(const std::string& lines) {
    // Released in the reverse order of creation, metadata before connection before front end, so
    // that nothing outlives what it came from.
    meta.reset();
    conn.reset();
    Stop();
    StartFront(lines);
    ASSERT_EQ(front->CreateConn(GX_JDBC_CONN_NOT_CACHED, GX_JDBC_DRIVER_SYBASE_CTLIB, Props().get(), conn.put()),
              GX_OK)
        << AllRecords();
    meta = Meta();
    ASSERT_TRUE(meta);
  }
  void TearDown() override {
    meta.reset();
    Syb2FrontTest::TearDown();
  }
  // Returns a null pointer on failure, since ASSERT cannot be used in a function that returns a
  // value. Callers therefore check the result before using it.
  GXPtr<IGXDBDatabaseMetaData> Meta() {
    GXPtr<IGXDBDatabaseMetaData> m;
    EXPECT_EQ(conn->GetMetaData(m.put()), GX_OK) << AllErrors(conn.get());
    return m;
  }
  // The columns `columns` of each row, joined by '|'.
  static Lines Read(IGXDBResultSet* rs, std::vector<unsigned long> columns) {
    Lines rows;
    char more = 0;
    // A null result set gives an empty list. A Next that fails ends the loop just as the last row
    // does, so a failure here shows up only as missing rows in the caller's comparison.
    while (rs && rs->Next(&more) == GX_OK && more) {
      std::string row;
      for (unsigned long c : columns) {
        char text[256] = "";
        EXPECT_EQ(rs->GetString(c, text, sizeof text), GX_OK) << c << AllErrors(rs);
        row += (row.empty() ? "" : "|") + std::string(text);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The last text sent that starts with `start`.
  static std::string SentText(const std::string& start) {
    std::string found;
    // The loop does not stop at the first match, so the latest statement wins, which matters when
    // earlier calls sent a text with the same start. rfind with position 0 can match only at the
    // very beginning, which makes it a prefix test.
    for (const std::string& s : Sent())
      if (s.rfind(start, 0) == 0) found = s;
    return found;
  }
  // The names of `sql`'s first column through a statement of its own.
  Lines Names(const std::string& sql) {
    GXPtr<IGXDBStatement> st = Statement();
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(st->ExecuteQuery(sql.c_str(), rs.put()), GX_OK) << AllErrors(st.get());
    return Read(rs.get(), {1});
  }

  GXPtr<IGXDBDatabaseMetaData> meta;
};

TEST_F(Syb2Catalog, EachOperationSendsItsStatementAndAnswersItsRows) {
  using Call = std::function<HRESULT(IGXDBResultSet**)>;
  // Passed as the type filter together with the schema "nobody". The expected rows are still the
  // user tables emp and old_emp, which pins down that neither argument narrows the answer.
  const char* const views[] = {"VIEW"};
  struct Case {
    const char* what;
    Call call;
    std::string sent;  // the text sent; empty: not checked
    // Positions in the result, counted from 1, in the order Read joins them: {3, 5, 6} of the
    // table privileges gives "emp|adams|SELECT".
    std::vector<unsigned long> columns;
    Lines rows;
  } cases[] = {
      {"column privileges: emp, a null schema, an empty catalog, '%'",
       [&](IGXDBResultSet** out) { return meta->GetColumnPrivileges("", nullptr, "emp", "%", out); },
       "exec sp_column_privileges 'emp', NULL, NULL, '%'", {3, 4, 6, 7, 8}, {"emp|ename|adams|UPDATE|YES"}},
      {"table privileges",
       [&](IGXDBResultSet** out) { return meta->GetTablePrivileges(nullptr, nullptr, "%", out); },
       "exec sp_table_privileges '%', NULL, NULL", {3, 5, 6}, {"emp|adams|SELECT"}},
      {"cross reference: dept, emp and null names",
       [&](IGXDBResultSet** out) { return meta->GetCrossReference(nullptr, nullptr, "dept", nullptr, nullptr, "emp", out); },
       "exec sp_fkeys 'dept', NULL, NULL, 'emp', NULL, NULL", {3, 4, 7, 8}, {"dept|deptno|emp|dept"}},
      {"best row identifier",
       [&](IGXDBResultSet** out) { return meta->GetBestRowIdentifier(nullptr, nullptr, "emp", 0, 1, out); },
       "exec sp_special_columns 'emp', NULL, NULL, 'R'", {2}, {"empno"}},
      {"tables containing emp, whatever the types",
       [&](IGXDBResultSet** out) { return meta->GetTables(nullptr, "nobody", "emp", views, 1, out); }, "", {3, 4},
       {"emp|U", "old_emp|U"}},
      {"procedures", [&](IGXDBResultSet** out) { return meta->GetProcedures(nullptr, nullptr, "report", out); }, "",
       {3, 8}, {"report_all|2"}},
      {"primary key of emp", [&](IGXDBResultSet** out) { return meta->GetPrimaryKeys(nullptr, nullptr, "emp", out); },
       "", {2}, {"empno"}},
      {"keys emp imports: dept's columns",
       [&](IGXDBResultSet** out) { return meta->GetImportedKeys(nullptr, nullptr, "emp", out); }, "", {2},
       {"deptno"}},
      {"keys dept exports: emp's columns",
       [&](IGXDBResultSet** out) { return meta->GetExportedKeys(nullptr, nullptr, "dept", out); }, "", {2},
       {"dept"}},
      {"indexes of emp", [&](IGXDBResultSet** out) { return meta->GetIndexInfo(nullptr, nullptr, "emp", 1, 1, out); },
       "", {1}, {"emp", "emp_pk", "emp_name", "old_emp"}},
      {"indexes with a null table: every row of sysindexes",
       [&](IGXDBResultSet** out) { return meta->GetIndexInfo(nullptr, nullptr, nullptr, 0, 0, out); },
       "select * from sysindexes", {1}, Names("select name from sysindexes")},
      {"the server's databases", [&](IGXDBResultSet** out) { return meta->GetCatalogs(out); }, "", {1},
       {"master", "other", "pubs"}},
      {"schemas", [&](IGXDBResultSet** out) { return meta->GetSchemas(out); }, "select name from sysusers", {1},
       {"dbo"}},
  };
  // The lambdas in the table run only in the loop below, so registering here is early enough for
  // the procedures case, which asks for "report" and must find report_all by part of its name. The
  // Names call in the table has by then already run, while the array was being built.
  ASSERT_EQ(gxct_register_procedure("report_all", [](gxct_call*, void*) -> CS_INT { return 0; }, nullptr),
            CS_SUCCEED);
  // Taken by non-const reference because the expected rows are sorted in place.
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(c.call(rs.put()), GX_OK) << AllErrors(meta.get()) << AllRecords();
    if (!c.sent.empty()) {
      // The first 12 characters pick out the statement, for example "exec sp_fkey" or "select name
      // ". The latter also starts the text sent by Names, but the schemas case runs later and
      // SentText returns the last match.
      EXPECT_EQ(SentText(c.sent.substr(0, 12)), c.sent);
    }
    // The rows in any order.
    Lines rows = Read(rs.get(), c.columns);
    std::sort(rows.begin(), rows.end());
    std::sort(c.rows.begin(), c.rows.end());
    EXPECT_EQ(rows, c.rows);
  }
  gxct_unregister_procedure("report_all");
}

// Unlike the test above, rows are not sorted before comparison, so their order is part of what is
// checked: emp's columns by position 1, 2, 3, then old_emp's starting again at 1.
TEST_F(Syb2Catalog, ColumnsComeWithJdbcTypesInTheTablesOrder) {
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(meta->GetColumns("pubs", "dbo", "emp", nullptr, rs.put()), GX_OK) << AllErrors(meta.get());
  struct Column {
    const char* table;
    const char* name;
    long type;
    const char* typeName;
    long nullable;
    const char* isNullable;
    long position;
  } want[] = {
      {"emp", "empno", GX_JDBC_NUMERIC, "numeric", 0, "NO", 1},   {"emp", "ename", GX_JDBC_VARCHAR, "varchar", 1, "YES", 2},
      {"emp", "dept", GX_JDBC_INTEGER, "int", 1, "YES", 3},       {"old_emp", "id", GX_JDBC_INTEGER, "int", 1, "YES", 1},
  };
  for (const Column& c : want) {
    SCOPED_TRACE(c.name);
    char more = 0;
    ASSERT_EQ(rs->Next(&more), GX_OK);
    ASSERT_EQ(more, 1);
    char text[64] = "";
    ASSERT_EQ(rs->GetString(3, text, sizeof text), GX_OK);
    EXPECT_STREQ(text, c.table);
    ASSERT_EQ(rs->GetString(4, text, sizeof text), GX_OK);
    EXPECT_STREQ(text, c.name);
    long n = 0;
    ASSERT_EQ(rs->GetLong(5, &n), GX_OK) << AllErrors(rs.get());
    EXPECT_EQ(n, c.type) << "DATA_TYPE as a JDBC type";
    ASSERT_EQ(rs->GetString(6, text, sizeof text), GX_OK);
    EXPECT_STREQ(text, c.typeName);
    ASSERT_EQ(rs->GetLong(11, &n), GX_OK);
    EXPECT_EQ(n, c.nullable);
    ASSERT_EQ(rs->GetString(18, text, sizeof text), GX_OK);
    EXPECT_STREQ(text, c.isNullable);
    // Column 17 is read after column 18, so the getters must also serve columns out of ascending
    // order.
    ASSERT_EQ(rs->GetLong(17, &n), GX_OK);
    EXPECT_EQ(n, c.position);
  }
  // Starts at 1 so that a Next which leaves the flag unwritten fails the check.
  char more = 1;
  rs->Next(&more);
  EXPECT_EQ(more, 0);
  unsigned long at = 0;
  // Looked up after the last row has passed: column names must still resolve then.
  ASSERT_EQ(rs->FindColumn("TABLE_SCHEMA", &at), GX_OK);
  EXPECT_EQ(at, 2u);
}

// A caller's name is compared as its exact text: its quotes are doubled
// inside the literal, and a text that would end the literal early finds
// nothing.
TEST_F(Syb2Catalog, ANameHoldingAQuoteIsThatExactText) {
  Exec("create table \"o'brien\" (\"it's\" int)");
  // With its quotes left single, the third pattern would read as '%x' or 'a' like 'a%', a
  // condition true for every table. The empty list shows that it stayed one literal.
  struct Case {
    const char* pattern;
    const char* literal;  // as sent
    Lines tables;
  } cases[] = {
      {"o'brien", "'%o''brien%'", {"o'brien"}},
      {"'", "'%''%'", {"o'brien"}},
      {"x' or 'a' like 'a", "'%x'' or ''a'' like ''a%'", {}},
      {"%' or name like '%", "'%%'' or name like ''%%'", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(meta->GetTables(nullptr, nullptr, c.pattern, nullptr, 0, rs.put()), GX_OK) << AllRecords();
    EXPECT_EQ(Read(rs.get(), {3}), c.tables);
    const std::string sent = SentText("select null as TABLE_CAT");
    // Searching from "name like " through " order by" fixes both ends of the literal, so nothing
    // else can stand between it and the ordering.
    EXPECT_NE(sent.find(std::string("name like ") + c.literal + " order by"), std::string::npos) << sent;
  }
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(meta->GetColumns(nullptr, nullptr, "o'brien", "it's", rs.put()), GX_OK) << AllErrors(meta.get());
  EXPECT_EQ(Read(rs.get(), {3, 4}), Lines{"o'brien|it's"});
  ASSERT_EQ(meta->GetColumnPrivileges(nullptr, nullptr, "o'brien", "it's", rs.put()), GX_OK);
  // Procedure arguments are sent without the surrounding percent signs that the table lookup adds;
  // only the quotes are doubled. No grant exists on this table, hence no rows.
  EXPECT_EQ(SentText("exec sp_column_privileges"), "exec sp_column_privileges 'o''brien', NULL, NULL, 'it''s'");
  EXPECT_EQ(Read(rs.get(), {3}), Lines{});
}

TEST_F(Syb2Catalog, FailuresAnswerNoResult) {
  // A catalogue procedure that answers only its status.
  ASSERT_EQ(gxct_register_procedure("sp_special_columns", [](gxct_call*, void*) -> CS_INT { return 7; }, nullptr),
            CS_SUCCEED);
  GXPtr<IGXDBResultSet> rs;
  EXPECT_EQ(meta->GetBestRowIdentifier(nullptr, nullptr, "emp", 0, 0, rs.put()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(rs);
  // Removed before the next call, so that the replacement cannot answer it.
  gxct_unregister_procedure("sp_special_columns");
  EXPECT_EQ(Records(GXM_SYB2_STATUSONLY, "only its return status 7"), 1u) << AllRecords();
  EXPECT_EQ(meta->GetVersionColumns(nullptr, nullptr, "emp", rs.put()), GX_OK) << "no rows is no failure";
  EXPECT_EQ(Read(rs.get(), {1}), Lines{});
  // The runner on the driver's own object: a failed statement, and one
  // that answers no rows at all.
  GXPtr<GXSYB2Connection> own = Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
  ASSERT_TRUE(own);
  GXPtr<IGXDBDatabaseMetaData> raw;
  ASSERT_EQ(own->GetMetaData(raw.put()), GX_OK);
  // The cast is unchecked. It relies on raw coming from the driver's own connection rather than
  // from the front end's conn.
  auto* runner = static_cast<GXSYB2DatabaseMetaData*>(raw.get());
  // Both return the same code for different reasons: the first names a table that does not exist,
  // the second succeeds but produces no result set. Only the first leaves a record with server
  // message 208, hence the count of one below.
  for (const char* sql : {"select * from missing", "update dept set dname = 'x' where 1 = 0"}) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(runner->ExecuteWithResult(sql, rs.put()), GXE_NOTAVAILABLE);
    EXPECT_FALSE(rs);
  }
  EXPECT_EQ(Records(GXM_SYB2_RECORD, "GXSYB2DatabaseMetaData::ExecuteWithResult: server message 208"), 1u)
      << AllRecords();
  EXPECT_NE(AllErrors(runner).find("missing"), std::string::npos) << AllErrors(runner);
  EXPECT_EQ(runner->ExecuteWithResult("select 1", nullptr), GXE_POINTER);
  // Statements are sized to what they hold, up to 65,535 bytes.
  const size_t sent = Sent().size();
  // 70,000 characters exceed the limit by themselves, so the call must fail before anything is
  // sent. The 60,000 used further down leave room for the rest of the statement and must go
  // through, simply finding no table.
  EXPECT_EQ(meta->GetTables(nullptr, nullptr, std::string(70000, 'e').c_str(), nullptr, 0, rs.put()),
            GXE_NOTAVAILABLE);
  EXPECT_FALSE(rs);
  EXPECT_EQ(Sent().size(), sent) << "nothing sent";
  ASSERT_EQ(meta->GetVersionColumns(nullptr, nullptr, std::string(60000, 'e').c_str(), rs.put()), GX_OK)
      << AllRecords();
  EXPECT_EQ(Read(rs.get(), {3}), Lines{});
  EXPECT_EQ(meta->GetCatalogs(nullptr), GXE_POINTER);
  EXPECT_EQ(meta->GetCrossReference(nullptr, nullptr, "dept", nullptr, nullptr, "emp", nullptr), GXE_POINTER);
}

TEST_F(Syb2Catalog, AStatementHoldingAPercentIsTracedUnprintable) {
  // The setting is handed over when the front end starts, so it takes a restart to switch the
  // trace on.
  Restart("SQLDebugMsgs = 1\n");
  GXPtr<IGXDBResultSet> rs;
  // The name is sent as '%emp%', so this statement holds percent signs and its text is withheld
  // from the trace. The schemas query has none and is traced in full.
  ASSERT_EQ(meta->GetTables(nullptr, nullptr, "emp", nullptr, 0, rs.put()), GX_OK);
  ASSERT_EQ(meta->GetSchemas(rs.put()), GX_OK);
  EXPECT_EQ(Records(GXM_SYB2_SQLTRACE, "GXSYB2DatabaseMetaData::ExecuteWithResult: <UNPRINTABLE QUERY>"), 1u)
      << AllRecords();
  EXPECT_EQ(Records(GXM_SYB2_SQLTRACE, "GXSYB2DatabaseMetaData::ExecuteWithResult: select name from sysusers"), 1u)
      << AllRecords();
}

}  // namespace
}  // namespace syb2test
