// The row path through the front end and this driver, on SQLite and on
// PostgreSQL: statements run, rows paged forward and scrolled, typed
// getters, long columns in pieces, metadata, batches, the query time-out.
#include <chrono>
#include <thread>

#include "frontend_fixture.h"

namespace odbctest {
namespace {

// An object that refuses the error interface yields "<no chain>", so that case can be told from a
// state that was read and is empty.
std::string State(IUnknown* object) {
  GXPtr<IGXDBError> error;
  if (object->QueryInterface(IID_IGXDBError, error.put_void()) != GX_OK) return "<no chain>";
  char state[16] = "";
  error->GetState(state, sizeof state);
  return state;
}

// Fixture for tests that run once for each source name and share one table, emp. SetUp creates it
// empty before each test, so a test can rely on exactly the rows it inserts itself.
class Odbc2Rows : public Odbc2FrontendSource {
 protected:
  void SetUp() override {
    Odbc2FrontendSource::SetUp();
    // The helpers dereference conn, so nothing may run without a connection; TearDown has the same
    // guard.
    if (!conn) return;
    // Clears a table left by a run that ended before its TearDown; IF EXISTS lets the first run
    // pass too.
    Exec("DROP TABLE IF EXISTS emp");
    // The note column takes each DBMS's own long text type, which the tests of pieces below depend
    // on.
    Exec(std::string("CREATE TABLE emp (id INTEGER, name VARCHAR(20), salary DECIMAL(10,2), hired TIMESTAMP, "
                     "note ") + (Postgres() ? "TEXT" : "LONGVARCHAR") + ")");
  }
  void TearDown() override {
    if (conn) Exec("DROP TABLE IF EXISTS emp");
    // The drop needs the live connection, so the reset follows it, and both come before the base
    // class tears down.
    conn.reset();
    Odbc2FrontendSource::TearDown();
  }
  GXPtr<IGXDBStatement> Statement(int type = GX_JDBC_TYPE_FORWARD_ONLY) {
    GXPtr<IGXDBStatement> s;
    EXPECT_EQ(conn->CreateStatement(type, GX_JDBC_CONCUR_READ_ONLY, s.put()), GX_OK) << AllRecords();
    return s;
  }
  void Exec(const std::string& sql) {
    GXPtr<IGXDBStatement> s = Statement();
    unsigned long count = 0;
    // A fatal failure in a helper leaves only the helper: the calling test goes on, so the message
    // carries the SQL text to identify it.
    ASSERT_EQ(s->ExecuteUpdate(sql.c_str(), &count), GX_OK) << sql << "\n" << AllRecords();
  }
  // Returns a value, so it can use only non-fatal checks; callers test the returned pointer with
  // ASSERT_TRUE before reading rows.
  GXPtr<IGXDBResultSet> Query(IGXDBStatement* s, const std::string& sql) {
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(s->ExecuteQuery(sql.c_str(), rs.put()), GX_OK) << sql << "\n" << AllRecords();
    return rs;
  }
  // Rows 1..n: id i, name "emp<i>", salary i + 0.5, a note of i characters.
  void Fill(int n) {
    GXPtr<IGXDBStatement> s = Statement();
    // For i = 3 the text is INSERT INTO emp (id, name, salary, note) VALUES (3, 'emp3', 3.5,
    // 'xxx').
    for (int i = 1; i <= n; ++i)
      ASSERT_EQ(s->AddBatch(("INSERT INTO emp (id, name, salary, note) VALUES (" + std::to_string(i) + ", 'emp" +
                             std::to_string(i) + "', " + std::to_string(i) + ".5, '" + std::string(i, 'x') + "')")
                                .c_str()),
                GX_OK);
    GXPtr<IGXValList> counts;
    ASSERT_EQ(s->ExecuteBatch(counts.put()), GX_OK) << AllRecords();
    // The counts are keyed by position in the batch from "0", so the row with id 1 answers under
    // "0"; each text inserted one row.
    for (int i = 0; i < n; ++i) EXPECT_EQ(GXGetValListInt(counts.get(), std::to_string(i).c_str()), 1) << i;
  }
};

TEST_P(Odbc2Rows, ABatchRunsEveryTextAndRowsPageForwardAndScroll) {
  Fill(25);
  // Forward only, fetch size 10: every row once, in order.
  {
    GXPtr<IGXDBStatement> s = Statement();
    // 25 is no multiple of 10, so the rows cross two full pages and end in a short one: 10, 10 and
    // 5.
    ASSERT_EQ(s->SetFetchSize(10), GX_OK);
    GXPtr<IGXDBResultSet> rs = Query(s.get(), "SELECT id, name FROM emp ORDER BY id");
    ASSERT_TRUE(rs);
    int n = 0;
    char has = 0;
    // Stops at the end of the rows and on an error alike; the count after the loop tells the two
    // apart.
    while (rs->Next(&has) == GX_OK && has) {
      int id = 0;
      char name[32] = "";
      ASSERT_EQ(rs->GetInt(1, &id), GX_OK);
      ASSERT_EQ(rs->GetString(2, name, sizeof name), GX_OK);
      ++n;
      EXPECT_EQ(id, n);
      EXPECT_STREQ(name, ("emp" + std::to_string(n)).c_str());
    }
    EXPECT_EQ(n, 25);
  }
  // Scroll-insensitive over the front end's pages of 10.
  GXPtr<IGXDBStatement> s = Statement(GX_JDBC_TYPE_SCROLL_INSENSITIVE);
  ASSERT_EQ(s->SetFetchSize(10), GX_OK);
  GXPtr<IGXDBResultSet> rs = Query(s.get(), "SELECT id, name FROM emp ORDER BY id");
  ASSERT_TRUE(rs);
  // One cursor move and the id of the row it must land on; arg is used by absolute and relative
  // only.
  struct Step {
    const char* move;
    int arg;
    int id;
  };
  // Each step starts where the one before ended, so the order matters: previous goes from 25 to
  // 24, and relative -15 from 17 to 2. The jumps also change pages: 25 lies in the third page of
  // 10, 3 in the first, 17 in the second.
  const Step steps[] = {{"absolute", 25, 25}, {"previous", 0, 24}, {"absolute", 3, 3},
                        {"absolute", 17, 17}, {"relative", -15, 2}, {"last", 0, 25}, {"first", 0, 1}};
  for (const Step& step : steps) {
    char has = 0;
    // A std::string makes the comparisons below compare text, not pointers.
    const std::string move = step.move;
    HRESULT hr = move == "absolute" ? rs->Absolute(step.arg, &has)
                 : move == "previous" ? rs->Previous(&has)
                 : move == "relative" ? rs->Relative(step.arg, &has)
                 : move == "last"     ? rs->Last(&has)
                                      : rs->First(&has);
    ASSERT_EQ(hr, GX_OK) << move << " " << step.arg << "\n" << AllRecords();
    ASSERT_EQ(has, 1) << move;
    int id = 0;
    char name[32] = "";
    ASSERT_EQ(rs->GetInt(1, &id), GX_OK);
    rs->GetString(2, name, sizeof name);
    EXPECT_EQ(id, step.id) << move << " " << step.arg;
    EXPECT_STREQ(name, ("emp" + std::to_string(step.id)).c_str());
  }
}

TEST_P(Odbc2Rows, TypedGettersNullsAndColumnNames) {
  Exec("INSERT INTO emp (id, name, salary, hired) VALUES (1, 'Ann', 12.5, '1999-12-31 23:59:58')");
  // Every column but id is NULL in this row.
  Exec("INSERT INTO emp (id) VALUES (2)");
  GXPtr<IGXDBStatement> s = Statement();
  // The fifth column repeats the name id for the lookup of duplicates below, so the order is given
  // by position, not by name.
  GXPtr<IGXDBResultSet> rs =
      Query(s.get(), "SELECT id, name, salary, hired, name AS id FROM emp ORDER BY 1");
  ASSERT_TRUE(rs);
  char has = 0;
  ASSERT_EQ(rs->Next(&has), GX_OK);
  ASSERT_EQ(has, 1);
  char text[64] = "";
  ASSERT_EQ(rs->GetString(3, text, sizeof text), GX_OK) << AllRecords();
  // DECIMAL(10,2) at its width of 10; the SQLite driver describes the column as text.
  EXPECT_STREQ(text, Postgres() ? "     12.50" : "12.5");
  double salary = 0;
  // Column 3 was already read as text: a column can be read again as another type.
  ASSERT_EQ(rs->GetDouble(3, &salary), GX_OK);
  EXPECT_DOUBLE_EQ(salary, 12.5);
  ASSERT_EQ(rs->GetString(4, text, sizeof text), GX_OK) << AllRecords();
  EXPECT_STREQ(text, "Dec 31 1999 23:59:58");
  tagGXTimestamp ts{};
  ASSERT_EQ(rs->GetTimestamp(4, &ts), GX_OK);
  EXPECT_EQ(ts.year, 1999);
  EXPECT_EQ(ts.month, 12);
  EXPECT_EQ(ts.second, 58);
  // Names: the whole name, the part after a table's dot, the first of two alike.
  struct Find {
    const char* name;
    unsigned long column;
  };
  // Case is ignored, and so is what stands before the dot: T names no table of the query and still
  // finds column 3. Both columns 1 and 5 are called id, and the first wins.
  for (const Find& f : {Find{"SALARY", 3}, Find{"emp.salary", 3}, Find{"T.SALARY", 3}, Find{"id", 1}}) {
    unsigned long column = 0;
    EXPECT_EQ(rs->FindColumn(f.name, &column), GX_OK) << f.name;
    EXPECT_EQ(column, f.column) << f.name;
  }
  unsigned long column = 0;
  EXPECT_NE(rs->FindColumn("nothing", &column), GX_OK);
  // The second row's NULLs.
  ASSERT_EQ(rs->Next(&has), GX_OK);
  ASSERT_EQ(has, 1);
  // The junk proves that the getter itself empties the buffer for a NULL.
  std::strcpy(text, "junk");
  EXPECT_EQ(rs->GetString(2, text, sizeof text), GXE_NOTAVAILABLE);
  EXPECT_STREQ(text, "");
  char wasNull = 0;
  // WasNull speaks of the latest getter call, so it is asked right after each one: 1 after the
  // NULL name, 0 after the id.
  ASSERT_EQ(rs->WasNull(&wasNull), GX_OK);
  EXPECT_EQ(wasNull, 1);
  int id = 0;
  ASSERT_EQ(rs->GetInt(1, &id), GX_OK);
  EXPECT_EQ(id, 2);
  ASSERT_EQ(rs->WasNull(&wasNull), GX_OK);
  EXPECT_EQ(wasNull, 0);
  // A column beyond the count.
  EXPECT_NE(rs->GetInt(6, &id), GX_OK);
}

TEST_P(Odbc2Rows, ALongColumnComesInPiecesBoundedByTheMaximumFieldSize) {
  GXPtr<IGXDBStatement> s = Statement();
  unsigned long count = 0;
  ASSERT_EQ(s->ExecuteUpdate(("INSERT INTO emp (id, note) VALUES (1, '" + std::string(12000, 'n') + "')").c_str(),
                             &count),
            GX_OK);
  // Set before the query runs; it cuts the 12000 stored characters to 10000.
  ASSERT_EQ(s->SetMaxFieldSize(10000), GX_OK);
  GXPtr<IGXDBResultSet> rs = Query(s.get(), "SELECT id, note FROM emp");
  ASSERT_TRUE(rs);
  int fetchSize = 0;
  rs->GetFetchSize(&fetchSize);
  EXPECT_EQ(fetchSize, 1);  // one row a block with a long column
  char has = 0;
  ASSERT_EQ(rs->Next(&has), GX_OK);
  ASSERT_EQ(has, 1);
  int id = 0;
  ASSERT_EQ(rs->GetInt(1, &id), GX_OK);
  EXPECT_EQ(id, 1);
  GXPtr<IGXDBStream> stream;
  ASSERT_EQ(rs->GetAsciiStream(2, stream.put()), GX_OK);
  ASSERT_TRUE(stream);
  std::vector<unsigned long> pieces;
  HRESULT hr = GX_OK;
  // Two pieces and the end take three calls; the limit of 5 makes a stream that never ends fail
  // instead of hang.
  for (int i = 0; i < 5; ++i) {
    GXPtr<IGXBuffer> piece;
    hr = stream->GetBuffer(piece.put());
    if (hr != GX_OK) break;
    ASSERT_TRUE(piece);
    unsigned long size = 0;
    // The result set, not the stream, reports the size of the piece just handed out.
    rs->GetCurBufferSize(&size);
    pieces.push_back(size);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(piece->GetAddress()), size), std::string(size, 'n'));
  }
  // 8192 + 1808 = 10000, the maximum field size; the last 2000 stored characters do not come.
  EXPECT_EQ(pieces, (std::vector<unsigned long>{8192, 1808}));
  EXPECT_EQ(hr, GXE_JDBC_NOMOREDATA);
}

TEST_P(Odbc2Rows, ALongTextReadInPiecesJoinsToExactlyItsBytes) {
  std::string stored;
  // 7 and 26 share no factor, so the text walks through all 26 letters (a, h, o, v, c and on). The
  // second piece starts at index 8192 with 'o', not 'a', so swapped or repeated pieces show, which
  // a run of one letter would hide.
  for (int i = 0; i < 20000; ++i) stored += static_cast<char>('a' + (i * 7) % 26);
  Exec("INSERT INTO emp (id, note) VALUES (1, '" + stored + "')");
  GXPtr<IGXDBStatement> s = Statement();
  GXPtr<IGXDBResultSet> rs = Query(s.get(), "SELECT note FROM emp");
  ASSERT_TRUE(rs);
  char has = 0;
  ASSERT_EQ(rs->Next(&has), GX_OK);
  ASSERT_EQ(has, 1);
  GXPtr<IGXDBStream> stream;
  ASSERT_EQ(rs->GetAsciiStream(1, stream.put()), GX_OK);
  ASSERT_TRUE(stream);
  std::string joined;
  std::vector<unsigned long> sizes;
  // The piece is released before the next one is put in its place; the cap of 10 bounds a stream
  // that does not end.
  for (GXPtr<IGXBuffer> piece; stream->GetBuffer(piece.put()) == GX_OK && piece && sizes.size() < 10; piece.reset()) {
    sizes.push_back(piece->GetSize());
    joined.append(reinterpret_cast<const char*>(piece->GetAddress()), piece->GetSize());
  }
  // No maximum field size is set here, so the whole text comes: 8192 + 8192 + 3616 = 20000.
  EXPECT_EQ(sizes, (std::vector<unsigned long>{8192, 8192, 3616}));
  EXPECT_EQ(joined.size(), stored.size());
  // Compared as a bool to keep two texts of 20000 characters out of the failure message.
  EXPECT_TRUE(joined == stored) << "the joined pieces differ from the stored text";
}

TEST_P(Odbc2Rows, MetadataOfTheColumns) {
  Exec("INSERT INTO emp (id, name) VALUES (1, 'Ann')");
  GXPtr<IGXDBStatement> s = Statement();
  GXPtr<IGXDBResultSet> rs = Query(s.get(), "SELECT count(*) AS n, name FROM emp GROUP BY name");
  ASSERT_TRUE(rs);
  GXPtr<IGXDBResultSetMetaData> md;
  ASSERT_EQ(rs->GetMetaData(md.put()), GX_OK);
  unsigned long columns = 0, type = 0;
  ASSERT_EQ(md->GetColumnCount(&columns), GX_OK);
  EXPECT_EQ(columns, 2u);
  char name[32] = "";
  // Up to 1 is accepted because a metadata call that ends in a warning answers 1 with its answer
  // set.
  ASSERT_LE(md->GetColumnName(2, name, sizeof name), 1);
  EXPECT_STREQ(name, "name");
  ASSERT_LE(md->GetColumnType(2, &type), 1);
  EXPECT_EQ(type, 12u);  // VARCHAR
  ASSERT_LE(md->GetColumnType(1, &type), 1);
  // The type of count(*) is checked on PostgreSQL only; on SQLite it is left open.
  if (Postgres()) {
    EXPECT_EQ(type, 10005u);  // count(*) is a BIGINT
  }
  EXPECT_EQ(md->GetColumnType(3, &type), GXE_NOTAVAILABLE);
  char has = 0;
  ASSERT_EQ(rs->Next(&has), GX_OK);
  long n = 0;
  ASSERT_EQ(rs->GetLong(1, &n), GX_OK);
  EXPECT_EQ(n, 1);
}

TEST_P(Odbc2Rows, ARefusedStatementLeavesItsStateAndTheStatementUsable) {
  GXPtr<IGXDBStatement> s = Statement();
  GXPtr<IGXDBResultSet> rs;
  EXPECT_EQ(s->ExecuteQuery("SELECT nothing FROM nowhere", rs.put()), GXE_NOTAVAILABLE);
  // Read before the statement runs again, while the refusal is its latest outcome.
  EXPECT_FALSE(State(s.get()).empty());
  rs = Query(s.get(), "SELECT id FROM emp");
  ASSERT_TRUE(rs);
  // Starts at 1 so that the 0 below must have been written by Next; emp is empty, so the first
  // call already reports the end.
  char has = 1;
  EXPECT_EQ(rs->Next(&has), GX_JDBC_NOMOREROWS);
  EXPECT_EQ(has, 0);
}

INSTANTIATE_TEST_SUITE_P(Sources, Odbc2Rows, ::testing::Values("books", "pgbooks"));

// Not parameterised and without emp: pg_sleep exists on PostgreSQL only, so the test names its
// source itself.
class Odbc2TimeOut : public Odbc2Frontend {};

TEST_F(Odbc2TimeOut, AQueryPastItsTimeOutIsCancelledAndAFinishedOneIsNot) {
  ASSERT_TRUE(server.Running());
  StartFront(Conf2());
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "pgbooks");
  GXPtr<IGXDBConnection> conn;
  ASSERT_EQ(front->CreateConn(0, GX_JDBC_DRIVER_ODBC, props.get(), conn.put()), GX_OK) << AllRecords();
  GXPtr<IGXDBStatement> s;
  ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, s.put()), GX_OK);
  // A quick statement with a time-out of 1 s, then one that runs past that second.
  ASSERT_EQ(s->SetQueryTimeout(1), GX_OK);
  GXPtr<IGXDBResultSet> rs;
  ASSERT_EQ(s->ExecuteQuery("SELECT 1", rs.put()), GX_OK);
  rs.reset();
  // No limit for the next query. If the 1 s timer of the finished SELECT 1 were still armed, it
  // would fire during the 1.5 s sleep and cancel the wrong statement.
  ASSERT_EQ(s->SetQueryTimeout(0), GX_OK);
  ASSERT_EQ(s->ExecuteQuery("SELECT pg_sleep(1.5)", rs.put()), GX_OK) << AllRecords();
  rs.reset();
  // 5 s on a 30 s sleep.
  ASSERT_EQ(s->SetQueryTimeout(5), GX_OK);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(s->ExecuteQuery("SELECT pg_sleep(30)", rs.put()), GXE_NOTAVAILABLE);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Not cancelled early, with half a second of tolerance under the 5 s; the upper bound, half of
  // the 30 s sleep, shows that the query was cut short and did not run to its end.
  EXPECT_GT(seconds, 4.5);
  EXPECT_LT(seconds, 15);
  // PostgreSQL's SQLSTATE for a cancelled query, which tells the time-out from other failures.
  EXPECT_EQ(State(s.get()), "57014");
  rs.reset();
  // The same statement must work after the cancellation, with the 5 s time-out still set.
  ASSERT_EQ(s->ExecuteQuery("SELECT 2", rs.put()), GX_OK) << AllRecords();
  char has = 0;
  ASSERT_EQ(rs->Next(&has), GX_OK);
  int two = 0;
  ASSERT_EQ(rs->GetInt(1, &two), GX_OK);
  EXPECT_EQ(two, 2);
}

}  // namespace
}  // namespace odbctest
