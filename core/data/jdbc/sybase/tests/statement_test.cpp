// Statements through the front end (libdataaccess2) on the stand-in: what
// reaches the server, update counts, batches, the updatable query's
// cursor, time-outs, the settings; and the rows of their result sets,
// forward-only and scroll-insensitive.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "syb2_test_support.h"

namespace syb2test {
namespace {

// Runs SQL through statements of the front end's connection, which the base fixture opens, and
// checks the return codes and counts, the texts the server was sent, and the rows left behind,
// read directly through SQLite. WasSent compares whole texts, so blanks and quotes must match
// exactly. Table25 fills p with keys 1 to 25, where row 3 is (3, 'n3', 3.5), and the cursor and
// scrolling tests rely on those values. One test goes past the front end to a connection of the
// driver itself.
class Syb2Statements : public Syb2FrontTest {
 protected:
  static bool WasSent(const std::string& text) {
    const std::vector<std::string> sent = Sent();
    return std::find(sent.begin(), sent.end(), text) != sent.end();
  }
  void Table25() {
    Exec("CREATE TABLE p (k int, name varchar(10), amount float)");
    std::string values;
    for (int k = 1; k <= 25; ++k)
      Exec("INSERT INTO p VALUES (" + std::to_string(k) + ", 'n" + std::to_string(k) + "', " + std::to_string(k) +
           ".5)");
  }
};

TEST_F(Syb2Statements, TextsSentAndTheirCounts) {
  Exec("CREATE TABLE t (d datetime, n int)");
  GXPtr<IGXDBStatement> st = Statement();
  unsigned long n = 9;
  const char* escaped = "INSERT INTO t VALUES ({d '1999-12-31'}, 1)";
  EXPECT_EQ(st->ExecuteUpdate(escaped, &n), GXE_NOTAVAILABLE) << "escapes are off at first";
  // The text went out unchanged, so the refusal came after sending and not from a check
  // beforehand.
  EXPECT_TRUE(WasSent(escaped));
  ASSERT_EQ(st->SetEscapeProcessing(1), GX_OK);
  ASSERT_EQ(st->ExecuteUpdate(escaped, &n), GX_OK) << AllErrors(st.get());
  EXPECT_EQ(n, 1u);
  // With escapes on, the braces go and a bare date gains midnight as its time.
  EXPECT_TRUE(WasSent("INSERT INTO t VALUES ('1999-12-31 00:00:00', 1)"));
  EXPECT_EQ(Rows("SELECT d FROM t"), std::vector<std::string>{"1999-12-31 00:00:00"});

  struct Case {
    const char* sql;
    HRESULT result;
    unsigned long count;
  } cases[] = {
      {"INSERT INTO t VALUES ('2000-01-01', 2)", GX_OK, 1},
      {"UPDATE t SET n = 5", GX_OK, 2},
      {"CREATE TABLE u (x int)", GX_OK, 0},  // no count: 0
      {"SELECT n FROM t", GXE_NOTAVAILABLE, 0},  // rows are no update
      {"UPDATE nowhere SET x = 1", GXE_NOTAVAILABLE, 0},
  };
  // The cases run in order on one statement and build on each other: the escaped insert and the
  // first case leave two rows in t, which is why the UPDATE counts 2.
  for (const Case& c : cases) {
    // No case expects 9, so an expected 0 shows that the call wrote the count itself, on failure
    // too.
    n = 9;
    EXPECT_EQ(st->ExecuteUpdate(c.sql, &n), c.result) << c.sql << AllErrors(st.get());
    EXPECT_EQ(n, c.count) << c.sql;
  }
  EXPECT_NE(AllErrors(st.get()).find("execute"), std::string::npos);
  // The statement is usable after a refusal.
  EXPECT_EQ(st->ExecuteUpdate("UPDATE t SET n = 6 WHERE n = 5", &n), GX_OK) << AllErrors(st.get());
  // Both rows were set to 5 by the table's UPDATE, so both match here.
  EXPECT_EQ(n, 2u);

  // With a cursor name set, an update's text is declared as that cursor.
  GXPtr<IGXDBStatement> named = Statement();
  ASSERT_EQ(named->SetCursorName("mine"), GX_OK);
  // The result is left unchecked on purpose: only the declared text matters here, and a SELECT is
  // no update.
  named->ExecuteUpdate("SELECT n FROM t", &n);
  EXPECT_TRUE(WasSent("declare cursor mine for SELECT n FROM t"));
  EXPECT_EQ(named->SetCursorName(std::string(100, 'c').c_str()), GXE_NOTAVAILABLE);
}

TEST_F(Syb2Statements, AQueryWithoutRowsNotesMessage7305) {
  Exec("CREATE TABLE t (n int)");
  const struct {
    CS_INT message;
    bool noted;
  } cases[] = {{7305, true}, {7306, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // A new statement for each case keeps the error chains apart; a note left from 7305 would
    // otherwise be found in the 7306 case.
    GXPtr<IGXDBStatement> st = Statement();
    // The message is scripted before the call so that the next execution meets it.
    gxct_script_server_message(c.message, 16, "scripted");
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(st->ExecuteQuery("UPDATE t SET n = 1", rs.put()), GXE_NOTAVAILABLE);
    const std::string errors = AllErrors(st.get());
    EXPECT_NE(errors.find("scripted"), std::string::npos) << errors;
    // Both cases fail with the same code, so the note in the chain is the only thing that tells
    // 7305 from 7306.
    EXPECT_EQ(errors.find("gave no rows to read") != std::string::npos, c.noted) << errors;
  }
}

TEST_F(Syb2Statements, BatchesAreOneTextWithTheirCounts) {
  Exec("CREATE TABLE b (k int)");
  Exec("INSERT INTO b VALUES (1)");
  Exec("INSERT INTO b VALUES (2)");
  Exec("INSERT INTO b VALUES (3)");
  struct Case {
    const char* name;
    std::vector<std::string> texts;
    HRESULT result;
    std::vector<int> counts;
  };
  const Case cases[] = {
      {"empty", {}, GXE_NOTAVAILABLE, {}},
      {"two updates", {"UPDATE b SET k = k + 10 WHERE k <= 2", "UPDATE b SET k = 0 WHERE k = 3"}, GX_OK, {2, 1}},
      {"a failing one", {"UPDATE b SET k = 1 WHERE k = 0", "UPDATE nosuch SET x = 1"}, GXE_NOTAVAILABLE, {1, -1}},
  };
  // The cases share table b, so their order matters. Keys 1, 2, 3 become 11, 12, 0 after the two
  // updates, and the failing batch then turns 0 into 1, which gives the 1, 11, 12 read at the end.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Batch texts gather on the statement, so a new one starts each case with none, as the empty
    // case needs.
    GXPtr<IGXDBStatement> st = Statement();
    for (const std::string& text : c.texts) ASSERT_EQ(st->AddBatch(text.c_str()), GX_OK);
    GXPtr<IGXValList> counts;
    EXPECT_EQ(st->ExecuteBatch(counts.put()), c.result) << AllErrors(st.get());
    // The empty case expects no counts and skips this loop, so nothing is said about its list.
    for (size_t i = 0; i < c.counts.size(); ++i) {
      int count = 99;
      // The list must be there even when the batch failed, because it shows how far the batch got:
      // 1 for the update that ran and -1 for the one that did not.
      ASSERT_TRUE(counts);
      // Counts are stored under their position written as text, "0" for the first update and "1"
      // for the second.
      EXPECT_EQ(GXGetValListInt(counts.get(), std::to_string(i).c_str(), &count), GX_OK);
      EXPECT_EQ(count, c.counts[i]) << i;
    }
  }
  EXPECT_EQ(Rows("SELECT k FROM b ORDER BY k"), (std::vector<std::string>{"1", "11", "12"}))
      << "the failing batch's first update stands: the batch is no transaction";
}

TEST_F(Syb2Statements, AnUpdatableQueryReadsThroughACursor) {
  Table25();
  Exec("CREATE TABLE q (k int)");
  GXPtr<IGXDBStatement> st = Statement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE);
  // The query matches exactly five rows, 21 to 25, so the end has to be found after one full fetch
  // and not from a short one.
  ASSERT_EQ(st->SetFetchSize(5), GX_OK);
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(st->ExecuteQuery("SELECT k, name FROM p WHERE k > 20", rs.put()), GX_OK) << AllErrors(st.get());
  int concurrency = 0;
  rs->GetConcurrency(&concurrency);
  EXPECT_EQ(concurrency, GX_JDBC_CONCUR_UPDATABLE);
  std::vector<int> keys;
  // The loop ends on a failed call as well as at the last row; the comparison of keys below would
  // show rows lost that way.
  for (char more = 0; rs->Next(&more) == GX_OK && more;) {
    int k = 0;
    rs->GetInt(1, &k);
    keys.push_back(k);
  }
  EXPECT_EQ(keys, (std::vector<int>{21, 22, 23, 24, 25}));
  rs->Close();
  EXPECT_TRUE(WasSent("cursor c1")) << "the module's first cursor name";

  // Over two tables: read-only.
  GXPtr<IGXDBResultSet> joined;
  ASSERT_EQ(st->ExecuteQuery("SELECT p.k FROM p, q WHERE p.k = q.k", joined.put()), GX_OK) << AllErrors(st.get());
  joined->GetConcurrency(&concurrency);
  // q is empty, so the lowered concurrency comes from the query and not from any row read.
  EXPECT_EQ(concurrency, GX_JDBC_CONCUR_READ_ONLY);
  joined->Close();

  // A cursor the server refuses: GXE_NOTAVAILABLE, the statement usable after.
  GXPtr<IGXDBResultSet> refused;
  EXPECT_EQ(st->ExecuteQuery("SELECT k FROM nowhere", refused.put()), GXE_NOTAVAILABLE);
  ASSERT_EQ(st->ExecuteQuery("SELECT k FROM p WHERE k = 3", rs.put()), GX_OK) << AllErrors(st.get());
  char more = 0;
  EXPECT_EQ(rs->Next(&more), GX_OK);
  EXPECT_EQ(more, 1);
  // The result set is still open here, so closing the statement must cope with a cursor in use.
  ASSERT_EQ(st->Close(), GX_OK) << AllErrors(st.get());
}

TEST_F(Syb2Statements, ATimeOutEndsTheStatement) {
  Exec("CREATE TABLE w (x int)");
  Exec("INSERT INTO w VALUES (1)");
  const std::string endless = kEndless;
  // The same endless count is run once as a query and once inside an update, because the two go
  // through different calls.
  for (const std::string& sql : {endless, "UPDATE w SET x = (" + endless + ")"}) {
    SCOPED_TRACE(sql);
    GXPtr<IGXDBStatement> st = Statement();
    ASSERT_EQ(st->SetQueryTimeout(2), GX_OK);
    // The helper wants GXE_NOTAVAILABLE after at least 1.9 and under 20 seconds, with less than
    // one second of processor time on this thread, so a busy wait fails.
    ExpectTimedOut([&] {
      if (sql == endless) {
        GXPtr<IGXDBResultSet> rs;
        return st->ExecuteQuery(sql.c_str(), rs.put());
      }
      // Starting at 7 shows that the cancelled update sets the count to 0 and does not merely
      // leave it alone.
      unsigned long n = 7;
      const HRESULT hr = st->ExecuteUpdate(sql.c_str(), &n);
      EXPECT_EQ(n, 0u) << "no count for a cancelled update";
      return hr;
    });
    // The connection and the statement work on.
    unsigned long n = 0;
    // The same statement is used again, still with its 2-second limit; one row matches because w
    // holds only one.
    ASSERT_EQ(st->ExecuteUpdate("UPDATE w SET x = 2", &n), GX_OK) << AllErrors(st.get());
    EXPECT_EQ(n, 1u);
  }
  EXPECT_EQ(Rows("SELECT x FROM w"), std::vector<std::string>{"2"});
  // An updatable query under a time-out that does not expire, twice: the
  // first cursor's close waited for, no failure recorded.
  GXPtr<IGXDBStatement> st = Statement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE);
  ASSERT_EQ(st->SetQueryTimeout(2), GX_OK);
  for (int run = 0; run < 2; ++run) {
    // The rows are neither closed nor read to their end before the pointer goes out of scope, so
    // the second query starts after an unfinished first one.
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(st->ExecuteQuery("SELECT x FROM w", rs.put()), GX_OK) << AllErrors(st.get());
    char more = 0;
    ASSERT_EQ(rs->Next(&more), GX_OK);
    EXPECT_EQ(more, 1);
  }
  // A failure while cleaning up the first cursor could hide behind the GX_OK results, so the chain
  // itself must be empty.
  EXPECT_EQ(AllErrors(st.get()), "");
  EXPECT_EQ(st->Close(), GX_OK) << "the cursor closed and deallocated";
}

TEST_F(Syb2Statements, SettingsTheyRefuse) {
  // The driver's own statements (the front end mends a fetch size itself).
  GXPtr<GXSYB2Connection> raw = Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
  GXPtr<IGXDBStatement> st;
  ASSERT_EQ(raw->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, st.put()), GX_OK);
  EXPECT_EQ(st->SetFetchDirection(1001), GXE_NOTAVAILABLE);
  ASSERT_EQ(st->SetFetchSize(25), GX_OK);
  // Zero is accepted but changes nothing, while a negative size is refused. The size read back is
  // still the 25 set before both.
  EXPECT_EQ(st->SetFetchSize(0), GX_OK);
  EXPECT_EQ(st->SetFetchSize(-1), GXE_NOTAVAILABLE);
  int size = 0;
  st->GetFetchSize(&size);
  EXPECT_EQ(size, 25) << "0 keeps the size";
  GXPtr<IGXDBStatement> scrolling;
  // Creation succeeds although neither wish is granted: the type and the concurrency are both
  // lowered, so a caller must ask the statement what it got.
  ASSERT_EQ(raw->CreateStatement(GX_JDBC_TYPE_SCROLL_SENSITIVE, GX_JDBC_CONCUR_UPDATABLE, scrolling.put()), GX_OK);
  int type = 0, concurrency = 0;
  scrolling->GetResultSetType(&type);
  scrolling->GetResultSetConcurrency(&concurrency);
  EXPECT_EQ(type, GX_JDBC_TYPE_SCROLL_INSENSITIVE);
  EXPECT_EQ(concurrency, GX_JDBC_CONCUR_READ_ONLY);
}

TEST_F(Syb2Statements, RowsForwardAndScrolling) {
  Table25();
  for (int type : {GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_TYPE_SCROLL_INSENSITIVE}) {
    SCOPED_TRACE(type);
    GXPtr<IGXDBStatement> st = Statement(type);
    // Ten at a time splits the 25 rows into 10, 10 and 5, so the reading covers full fetches and a
    // partial last one.
    ASSERT_EQ(st->SetFetchSize(10), GX_OK);
    GXPtr<IGXDBResultSet> rs;
    // Column 4 has an empty name and column 5 repeats the name of column 2; the lookups below
    // depend on both.
    ASSERT_EQ(st->ExecuteQuery("SELECT k, name, amount, k * 2 AS \"\", k AS name FROM p ORDER BY k", rs.put()), GX_OK)
        << AllErrors(st.get());
    unsigned long column = 0;
    EXPECT_EQ(rs->FindColumn("4", &column), GX_OK) << "an expression by its position";
    EXPECT_EQ(column, 4u);
    EXPECT_EQ(rs->FindColumn("name", &column), GX_OK);
    EXPECT_EQ(column, 2u) << "the first of two columns of one name";
    GXPtr<IGXDBResultSetMetaData> meta;
    ASSERT_EQ(rs->GetMetaData(meta.put()), GX_OK);
    // Starts non-empty, so the empty label must really have been written.
    char label[16] = "x";
    EXPECT_EQ(meta->GetColumnName(4, label, sizeof label), GX_OK);
    EXPECT_STREQ(label, "");
    int seen = 0;
    char more = 0;
    while (rs->Next(&more) == GX_OK && more) {
      ++seen;
      int k = 0, twice = 0;
      char text[16];
      double amount = 0;
      ASSERT_EQ(rs->GetInt(1, &k), GX_OK);
      ASSERT_EQ(rs->GetString(2, text, sizeof text), GX_OK);
      ASSERT_EQ(rs->GetDouble(3, &amount), GX_OK);
      ASSERT_EQ(rs->GetInt(4, &twice), GX_OK);
      // The rows are ordered by k from 1, so the running count is also the expected key, and a
      // skipped or repeated row shows at once.
      EXPECT_EQ(k, seen);
      EXPECT_EQ(text, "n" + std::to_string(seen));
      EXPECT_DOUBLE_EQ(amount, seen + 0.5);
      EXPECT_EQ(twice, 2 * seen);
    }
    EXPECT_EQ(seen, 25);
    // The end: 38 from the driver's forward-only rows, 0 from the front end's pages.
    EXPECT_EQ(rs->Next(&more), type == GX_JDBC_TYPE_FORWARD_ONLY ? 38 : GX_OK);
    EXPECT_EQ(more, 0);
    if (type == GX_JDBC_TYPE_SCROLL_INSENSITIVE) {
      // Back and forth over the pages the front end keeps.
      for (int row : {5, 17, 1, 25, 11}) {
        // Counted in tens, these rows lie in the first, second, first, third and second group, so
        // the moves cross groups in both directions.
        ASSERT_EQ(rs->Absolute(row, &more), GX_OK);
        ASSERT_EQ(more, 1);
        int k = 0;
        ASSERT_EQ(rs->GetInt(1, &k), GX_OK);
        EXPECT_EQ(k, row);
      }
    }
  }
}

TEST_F(Syb2Statements, TextThroughTheFrontEnd) {
  Exec("CREATE TABLE l (k int, body text)");
  // The body is longer than 8192 bytes, the piece size asked for further down, and far longer than
  // the small string buffer below.
  Exec("INSERT INTO l VALUES (1, '" + std::string(9000, 'q') + "')");
  Exec("INSERT INTO l VALUES (2, NULL)");
  GXPtr<IGXDBStatement> st = Statement();
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(st->ExecuteQuery("SELECT k, body FROM l ORDER BY k", rs.put()), GX_OK) << AllErrors(st.get());
  char more = 0;
  ASSERT_EQ(rs->Next(&more), GX_OK);
  char text[8];
  // Eight bytes cannot hold the body, so the read fails, and the column must still be readable as
  // a stream afterwards.
  EXPECT_EQ(rs->GetString(2, text, sizeof text), GXE_NOTAVAILABLE);
  GXPtr<IGXDBStream> stream;
  ASSERT_EQ(rs->GetAsciiStream(2, stream.put()), GX_OK);
  ASSERT_TRUE(stream);
  size_t total = 0;
  for (;;) {
    GXPtr<IGXBuffer> piece;
    // A failed call and a missing piece both end the loop. Only the total tells them apart: an
    // early failure leaves it short of 9000.
    if (stream->GetBuffer(piece.put()) != GX_OK || !piece) break;
    total += piece->GetSize();
  }
  EXPECT_EQ(total, 9000u);
  ASSERT_EQ(rs->Next(&more), GX_OK);
  ASSERT_EQ(more, 1);
  GXPtr<IGXBuffer> none;
  // A NULL body gives GX_OK with no buffer, so the result code does not reveal it; WasNull has to
  // be asked after the read.
  EXPECT_EQ(rs->GetNextBuffer(2, 8192, none.put()), GX_OK);
  EXPECT_FALSE(none);
  char isNull = 0;
  EXPECT_EQ(rs->WasNull(&isNull), GX_OK);
  EXPECT_EQ(isNull, 1);
}

}  // namespace
}  // namespace syb2test
