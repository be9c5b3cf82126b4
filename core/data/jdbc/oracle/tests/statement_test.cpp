// Plain statements behind the front end (libdataaccess2): positioned
// updates, the query time-out, batches as one block, counts, the settings,
// escape processing; and the positioned-update and table-name rewrites.
#include <time.h>

#include <chrono>

#include "orcl2_statement.h"
#include "orcl2_test_support.h"

namespace orcl2test {
namespace {

// Runs statements through the front end's connection and reads their effect back with separate
// statements on that same connection, so uncommitted changes are visible. Every fixture test
// starts with 25 rows whose sal is 100 and marks the rows it changes with other sal values, which
// Column then selects. The gxoci_test hooks can hold up an OCI call and list the texts that were
// parsed, which lets a test see what really reached the server. The rewrites are plain text
// functions, so their test at the end uses neither the fixture nor a connection.
class Orcl2Statement : public Orcl2Test {
 protected:
  void SetUp() override {
    Orcl2Test::SetUp();
    StartFront();
    // Here conn comes from the front end, not from the driver directly; Settings opens a driver
    // connection of its own for what the front end would refuse.
    ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, Props().get(), conn.put()), GX_OK) << AllRecords();
    Run("CREATE TABLE emp (empno NUMBER(10), ename VARCHAR2(30), sal NUMBER(10,2))");
    for (int i = 1; i <= 25; ++i)
      Run("INSERT INTO emp VALUES (" + std::to_string(i) + ", 'name" + std::to_string(i) + "', 100)");
  }
  void TearDown() override {
    // Released before the base class tears down; the member itself would live on until the fixture
    // is destroyed.
    conn.reset();
    Orcl2Test::TearDown();
  }
  GXPtr<IGXDBStatement> Statement(int type = GX_JDBC_TYPE_FORWARD_ONLY, int concurrency = GX_JDBC_CONCUR_READ_ONLY) {
    GXPtr<IGXDBStatement> st;
    // A failure is recorded but the pointer is returned all the same, possibly empty, so Run tests
    // it before use.
    EXPECT_EQ(conn->CreateStatement(type, concurrency, st.put()), GX_OK) << AllRecords();
    return st;
  }
  void Run(const std::string& sql) {
    GXPtr<IGXDBStatement> st = Statement();
    ASSERT_TRUE(st);
    unsigned long n = 0;
    ASSERT_EQ(st->ExecuteUpdate(sql.c_str(), &n), GX_OK) << sql << "\n" << AllErrors(st.get());
  }
  // The first column of every row of `sql`, as text.
  std::vector<std::string> Column(const std::string& sql) {
    std::vector<std::string> values;
    GXPtr<IGXDBStatement> st = Statement();
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(st->ExecuteQuery(sql.c_str(), rs.put()), GX_OK) << AllErrors(st.get());
    if (!rs) return values;
    // Ends at the last row and also at a failing Next, so a broken fetch shows as a list that is
    // too short.
    for (char more = 0; rs->Next(&more) == GX_OK && more;) {
      // Cleared for every row, so a failed GetString gives "" and not the text of the row before.
      // Values longer than 63 characters would not fit.
      char text[64] = {};
      rs->GetString(1, text, sizeof text);
      values.emplace_back(text);
    }
    return values;
  }
  GXPtr<IGXDBConnection> conn;
};

TEST_F(Orcl2Statement, APositionedUpdateChangesTheNamedCursorsCurrentRow) {
  GXPtr<IGXDBStatement> reader = Statement();
  // The name has to be set before the query runs, because the writer below finds the reader's
  // cursor by it.
  ASSERT_EQ(reader->SetCursorName("c1"), GX_OK);
  // The first block brings ten rows while the reader stands on the third. The update must hit row
  // 3, the current one, and not row 10, the last one fetched.
  ASSERT_EQ(reader->SetFetchSize(10), GX_OK);
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(reader->ExecuteQuery("SELECT empno FROM emp", rs.put()), GX_OK) << AllErrors(reader.get());
  char more = 0;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(rs->Next(&more), GX_OK);
  int empno = 0;
  ASSERT_EQ(rs->GetInt(1, &empno), GX_OK);
  EXPECT_EQ(empno, 3);
  GXPtr<IGXDBStatement> writer = Statement();
  unsigned long n = 0;
  // The condition is rewritten to "rowid = :1", with the rowid of the reader's current row bound
  // to it. Another statement of the same connection can therefore name the cursor.
  ASSERT_EQ(writer->ExecuteUpdate("UPDATE emp SET sal = 0 WHERE CURRENT OF c1", &n), GX_OK) << AllErrors(writer.get());
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(Column("SELECT empno FROM emp WHERE sal = 0"), std::vector<std::string>{"3"});
  // An unknown name binds nothing: the server refuses the statement.
  EXPECT_EQ(writer->ExecuteUpdate("UPDATE emp SET sal = 1 WHERE CURRENT OF nobody", &n), GXE_NOTAVAILABLE);
  EXPECT_EQ(Column("SELECT empno FROM emp WHERE sal = 1"), std::vector<std::string>{});
  // A name of 100 characters is too long and a null name is refused as well, both with the same
  // code.
  EXPECT_EQ(writer->SetCursorName(std::string(100, 'c').c_str()), GXE_NOTAVAILABLE);
  EXPECT_EQ(writer->SetCursorName(nullptr), GXE_NOTAVAILABLE);
}

TEST_F(Orcl2Statement, ATimeOutCancelsTheStatementAndLeavesTheConnectionUsable) {
  GXPtr<IGXDBStatement> st = Statement();
  ASSERT_EQ(st->SetQueryTimeout(2), GX_OK);
  // The next oexec is held up for far longer than the two seconds allowed, so the call can return
  // early only if the time-out cancels it.
  gxoci_test::delay_next("oexec", 30000);
  timespec cpu0{}, cpu1{};
  // Two clocks are read: this thread's CPU time shows whether it was busy, the steady clock how
  // long it waited.
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
  const auto start = std::chrono::steady_clock::now();
  unsigned long n = 0;
  EXPECT_EQ(st->ExecuteUpdate("UPDATE emp SET sal = 5", &n), GXE_NOTAVAILABLE);
  const auto waited = std::chrono::steady_clock::now() - start;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
  // The bound is loose on purpose: well above the two seconds of the time-out for a slow machine,
  // but below the full delay.
  EXPECT_LT(waited, std::chrono::seconds(20));
  EXPECT_NE(AllErrors(st.get()).find("ExecuteCommon: oexec()"), std::string::npos) << AllErrors(st.get());
  // The waiting thread sleeps between its polls: well under the wait itself.
  const double cpu = (cpu1.tv_sec - cpu0.tv_sec) + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e9;
  // A thread that polled without sleeping would burn about two seconds of CPU here.
  EXPECT_LT(cpu, 1.0);
  // The login is blocking again: other statements, a commit, this one again.
  EXPECT_EQ(Column("SELECT empno FROM emp WHERE sal = 5"), std::vector<std::string>{});
  ASSERT_EQ(conn->Commit(), GX_OK) << AllErrors(conn.get());
  ASSERT_EQ(st->ExecuteUpdate("UPDATE emp SET sal = 6 WHERE empno = 1", &n), GX_OK) << AllErrors(st.get());
  EXPECT_EQ(n, 1u);
  GXPtr<IGXDBPreparedStatement> ps;
  // A prepared statement is tried too, as it uses the same login that the time-out had switched
  // over.
  ASSERT_EQ(conn->PrepareStatement("UPDATE emp SET sal = ? WHERE empno = 2", GX_JDBC_TYPE_FORWARD_ONLY,
                                   GX_JDBC_CONCUR_READ_ONLY, ps.put()),
            GX_OK)
      << AllErrors(conn.get());
  ASSERT_EQ(ps->SetInt(1, 6), GX_OK);
  // No text is passed: the statement runs the one given at PrepareStatement.
  ASSERT_EQ(ps->ExecuteUpdate(nullptr, &n), GX_OK) << AllErrors(ps.get());
  EXPECT_EQ(n, 1u);
  EXPECT_EQ(Column("SELECT empno FROM emp WHERE sal = 6"), (std::vector<std::string>{"1", "2"}));
}

TEST_F(Orcl2Statement, BatchesRunAsOneBlock) {
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    HRESULT result;
    std::vector<int> counts;  // empty: no list
  };
  // A block yields a single count for all its statements, so the first entry carries the total and
  // the others 0: 4 rows plus 1 row gives {5, 0}. If the block fails, each entry is -1. A
  // positioned update is refused in a batch, and an empty batch is an error.
  const Case cases[] = {
      {"empty", {}, GXE_NOTAVAILABLE, {}},
      {"two updates", {"UPDATE emp SET sal = 7 WHERE empno <= 4", "UPDATE emp SET sal = 8 WHERE empno = 9"},
       GX_OK, {5, 0}},
      {"a failing block", {"UPDATE emp SET sal = 9 WHERE empno = 1", "UPDATE nosuch SET x = 1"},
       GXE_NOTAVAILABLE, {-1, -1}},
      {"a positioned update", {"UPDATE emp SET sal = 9 WHERE CURRENT OF c1"}, GXE_NOTAVAILABLE, {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GXPtr<IGXDBStatement> st = Statement();
    for (const std::string& text : c.texts) ASSERT_EQ(st->AddBatch(text.c_str()), GX_OK);
    GXPtr<IGXValList> counts;
    EXPECT_EQ(st->ExecuteBatch(counts.put()), c.result) << AllErrors(st.get());
    // For the empty batch only the result is checked.
    if (c.counts.empty()) continue;
    ASSERT_TRUE(counts);
    // The list is keyed by the position as text: "0", "1" and so on.
    for (size_t i = 0; i < c.counts.size(); ++i)
      EXPECT_EQ(GXGetValListInt(counts.get(), std::to_string(i).c_str()), c.counts[i]) << i;
  }
  // The failing block's first update was valid, yet no row may keep sal 9: an anonymous block that
  // ends in an error undoes its own changes.
  EXPECT_EQ(Column("SELECT empno FROM emp WHERE sal = 9"), std::vector<std::string>{});
  EXPECT_EQ(Column("SELECT COUNT(*) FROM emp WHERE sal IN (7, 8)"), std::vector<std::string>{"5"});
  // The match is exact, blanks included: each text is followed by "; " and the block closes with "
  // END;", hence the two blanks before END.
  EXPECT_NE(gxoci_test::parsed_texts().end(),
            std::find(gxoci_test::parsed_texts().begin(), gxoci_test::parsed_texts().end(),
                      "BEGIN UPDATE emp SET sal = 7 WHERE empno <= 4; UPDATE emp SET sal = 8 WHERE empno = 9;  END;"));
}

TEST_F(Orcl2Statement, CountsAndResults) {
  GXPtr<IGXDBStatement> st = Statement();
  unsigned long n = 99;
  ASSERT_EQ(st->ExecuteUpdate("UPDATE emp SET sal = 1 WHERE empno = 999", &n), GX_OK);
  EXPECT_EQ(n, 0u);
  // Set back to 99 so that the 0 below must come from GetUpdateCount and not from the call before.
  n = 99;
  EXPECT_EQ(st->GetUpdateCount(&n), GX_OK);  // a count of 0 is no failure
  EXPECT_EQ(n, 0u);
  char more = 0;
  ASSERT_EQ(st->Execute("UPDATE emp SET sal = 2 WHERE empno < 3", &more), GX_OK);
  // Execute tells through this flag whether there is a result set to fetch: 0 after an update, 1
  // after a query.
  EXPECT_EQ(more, 0);
  ASSERT_EQ(st->GetUpdateCount(&n), GX_OK);
  EXPECT_EQ(n, 2u);
  ASSERT_EQ(st->Execute("SELECT ename FROM emp WHERE empno = 2", &more), GX_OK);
  EXPECT_EQ(more, 1);
  ASSERT_EQ(st->GetUpdateCount(&n), GX_OK);
  // The query replaces the count of 2 left by the update before it.
  EXPECT_EQ(n, 0u);
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(st->GetResultSet(rs.put()), GX_OK);
  ASSERT_TRUE(rs);
  ASSERT_EQ(rs->Next(&more), GX_OK);
  ASSERT_EQ(more, 1);
  char text[32] = {};
  ASSERT_EQ(rs->GetString(1, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "name2");
  // Lets go of the open result set before the statement runs again, and leaves rs empty for the
  // check after the refusal.
  rs.reset();
  // A text the server refuses: its reason in the statement's chain, no result set.
  EXPECT_EQ(st->ExecuteQuery("SELEC nonsense", rs.put()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(rs);
  EXPECT_NE(AllErrors(st.get()).find("oparse()"), std::string::npos) << AllErrors(st.get());
  // Escape processing is off until switched on.
  gxoci_test::reset();
  ASSERT_EQ(st->Execute("SELECT {fn LENGTH(ename)} FROM emp", &more), GXE_NOTAVAILABLE);
  ASSERT_EQ(st->SetEscapeProcessing(1), GX_OK);
  ASSERT_EQ(st->Execute("SELECT {fn LENGTH(ename)} FROM emp", &more), GX_OK) << AllErrors(st.get());
  const auto parsed = gxoci_test::parsed_texts();
  ASSERT_EQ(parsed.size(), 2u);
  // With escapes off the text goes to the server as written, which is why the first Execute fails;
  // switched on, only the braces and the "fn" are taken away.
  EXPECT_EQ(parsed[0], "SELECT {fn LENGTH(ename)} FROM emp");
  EXPECT_EQ(parsed[1], "SELECT LENGTH(ename) FROM emp");
  // After Close every execution is refused.
  ASSERT_EQ(st->Close(), GX_OK);
  EXPECT_EQ(st->ExecuteUpdate("UPDATE emp SET sal = 1", &n), GXE_NOTAVAILABLE);
}

TEST_F(Orcl2Statement, Settings) {
  int value = 0;
  // The driver's own connection: the front end refuses this pair itself.
  GXPtr<GXORCL2Connection> own = Connect(0, Props().get());
  GXPtr<IGXDBStatement> scroll;
  // The call succeeds although the driver offers neither property: it falls back to
  // scroll-insensitive and read-only, so a caller has to read the settings back.
  ASSERT_EQ(own->CreateStatement(GX_JDBC_TYPE_SCROLL_SENSITIVE, GX_JDBC_CONCUR_UPDATABLE, scroll.put()), GX_OK);
  ASSERT_EQ(scroll->GetResultSetType(&value), GX_OK);
  EXPECT_EQ(value, GX_JDBC_TYPE_SCROLL_INSENSITIVE);
  ASSERT_EQ(scroll->GetResultSetConcurrency(&value), GX_OK);
  EXPECT_EQ(value, GX_JDBC_CONCUR_READ_ONLY);
  // The same direction is accepted here on a scrollable statement and refused below on a
  // forward-only one.
  EXPECT_EQ(scroll->SetFetchDirection(1001), GX_OK);
  ASSERT_EQ(scroll->GetFetchDirection(&value), GX_OK);
  EXPECT_EQ(value, 1001);

  GXPtr<IGXDBStatement> st;
  ASSERT_EQ(own->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put()), GX_OK);
  EXPECT_EQ(st->SetFetchDirection(1001), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(GXM_ORCL2_FORWARDONLY), 1u);
  EXPECT_EQ(st->SetFetchSize(-1), GXE_NOTAVAILABLE);
  EXPECT_EQ(st->SetFetchSize(50), GX_OK);  // no maximum
  EXPECT_EQ(st->SetMaxRows(20), GX_OK);
  // The same size of 50 passed a moment ago; now it exceeds the maximum of 20 rows. With the -1
  // before, that makes two messages.
  EXPECT_EQ(st->SetFetchSize(50), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(GXM_ORCL2_FETCHSIZE), 2u);
  EXPECT_EQ(st->SetMaxRows(-1), GXE_POINTER);
  ASSERT_EQ(st->GetFetchSize(&value), GX_OK);
  // Setting a lower maximum doesn't reduce a fetch size already accepted.
  EXPECT_EQ(value, 50);
}

TEST(Orcl2StatementText, PositionedUpdatesAndTableNames) {
  struct Positioned {
    const char* sql;
    const char* rewritten;  // null: not a positioned update
    const char* name;
  };
  // Keywords match in either case and with any run of blanks or tabs between them, and the name
  // must be the last word. A DELETE, a missing name, text after the name, or "current" as part of
  // a column name all mean the statement is not a positioned update.
  const Positioned positioned[] = {
      {"UPDATE emp SET sal = 0 WHERE CURRENT OF c1", "UPDATE emp SET sal = 0 WHERE rowid = :1", "c1"},
      {"update emp set sal = 0 where current   of\tcur_2 ", "update emp set sal = 0 where rowid = :1", "cur_2"},
      {"DELETE FROM emp WHERE CURRENT OF c1", nullptr, nullptr},
      {"UPDATE emp SET current_sal = 0 WHERE empno = 1", nullptr, nullptr},
      {"UPDATE emp SET sal = 0 WHERE CURRENT OF", nullptr, nullptr},
      {"UPDATE emp SET sal = 0 WHERE CURRENT OF c1 AND x = 1", nullptr, nullptr},
  };
  for (const Positioned& p : positioned) {
    SCOPED_TRACE(p.sql);
    // A refusal must leave the output alone, so callers can go on with the original text.
    std::string out = "untouched", name = "untouched";
    if (!p.rewritten) {
      EXPECT_EQ(orcl2::MapCursToRowids(p.sql, &out, &name), GXE_NOTAVAILABLE);
      EXPECT_EQ(out, "untouched");
      continue;
    }
    ASSERT_EQ(orcl2::MapCursToRowids(p.sql, &out, &name), GX_OK);
    EXPECT_EQ(out, p.rewritten);
    EXPECT_EQ(name, p.name);
  }
  std::string out, name;
  EXPECT_EQ(orcl2::MapCursToRowids("UPDATE t SET a = 1 WHERE CURRENT OF " + std::string(100, 'n'), &out, &name),
            GXE_NOTAVAILABLE);

  // A name comes back, in upper case, only when the query reads a single table. An alias is
  // allowed, and ORDER is not mistaken for one; a list, a join, a set operator or a missing FROM
  // gives an empty string.
  const std::pair<const char*, const char*> tables[] = {
      {"SELECT * FROM emp e WHERE e.sal > 0", "EMP"},
      {"select ename from emp", "EMP"},
      {"SELECT * FROM emp ORDER BY 1", "EMP"},
      {"SELECT * FROM emp, dept", ""},
      {"SELECT * FROM emp e, dept d", ""},
      {"SELECT * FROM emp UNION SELECT * FROM old", ""},
      {"SELECT * FROM emp MINUS SELECT * FROM old", ""},
      {"SELECT * FROM emp JOIN dept ON 1 = 1", ""},
      {"SELECT 1", ""},
  };
  for (const auto& [sql, table] : tables) EXPECT_EQ(orcl2::GetOrclTableName(sql), table) << sql;
}

}  // namespace
}  // namespace orcl2test
