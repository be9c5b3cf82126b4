// Prepared statements through the front end and this driver, on SQLite and
// on PostgreSQL: every setter bound (never written into the text), nulls,
// named markers, a parameter kept over executions, a batch as one array
// execution, a long text streamed in pieces, and the refusals that leave the
// statement usable; and statements kept for their next preparation.
#include <atomic>
#include <cstring>

#include "frontend_fixture.h"

namespace odbctest {
namespace {

class Odbc2Prepared : public Odbc2FrontendSource {
 protected:
  void SetUp() override {
    Odbc2FrontendSource::SetUp();
    if (!conn) return;
    Exec("DROP TABLE IF EXISTS vals");
    Exec(std::string("CREATE TABLE vals (k INTEGER, b INTEGER, t SMALLINT, s SMALLINT, i INTEGER, l BIGINT, "
                     "f REAL, d DOUBLE PRECISION, v VARCHAR(40), x ") +
         (Postgres() ? "BYTEA, n TEXT)" : "BLOB, n LONGVARCHAR)"));
  }
  void TearDown() override {
    if (conn) Exec("DROP TABLE IF EXISTS vals");
    conn.reset();
    Odbc2FrontendSource::TearDown();
  }
  GXPtr<IGXDBPreparedStatement> Prepare(const std::string& sql) {
    GXPtr<IGXDBPreparedStatement> p;
    EXPECT_EQ(conn->PrepareStatement(sql.c_str(), GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, p.put()), GX_OK)
        << sql << "\n" << AllRecords();
    return p;
  }
  // The one row of `sql` as texts (NULL for a null), one per column.
  std::vector<std::string> Row(const std::string& sql, int columns) {
    GXPtr<IGXDBStatement> s;
    EXPECT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, s.put()), GX_OK);
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(s->ExecuteQuery(sql.c_str(), rs.put()), GX_OK) << sql << "\n" << AllRecords();
    std::vector<std::string> out;
    char has = 0;
    if (!rs || rs->Next(&has) != GX_OK || !has) return out;
    for (int c = 1; c <= columns; ++c) {
      char text[256] = "";
      char null = 0;
      rs->GetString(c, text, sizeof text);
      rs->WasNull(&null);
      out.push_back(null ? "NULL" : text);
    }
    return out;
  }
  long Count(const std::string& where) {
    GXPtr<IGXDBStatement> s;
    EXPECT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, s.put()), GX_OK);
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(s->ExecuteQuery(("SELECT count(*) FROM vals " + where).c_str(), rs.put()), GX_OK) << AllRecords();
    char has = 0;
    long n = -1;
    if (rs && rs->Next(&has) == GX_OK && has) rs->GetLong(1, &n);
    return n;
  }
};

// Every setter into its column, with "?" markers and with named ones; then
// the same parameters as nulls.
TEST_P(Odbc2Prepared, EverySetterIsBoundAndReadBackAndNullsAreNull) {
  const unsigned char bytes[] = {1, 0, 2, 255};
  const char* texts[] = {
      "INSERT INTO vals (k, b, t, s, i, l, f, d, v, x) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      "INSERT INTO vals (k, b, t, s, i, l, f, d, v, x) VALUES (:k, :b, :t, :s, :i, &l, :f, :d, :v, :x)"};
  for (int form = 0; form < 2; ++form) {
    GXPtr<IGXDBPreparedStatement> p = Prepare(texts[form]);
    ASSERT_TRUE(p);
    ASSERT_EQ(p->SetInt(1, static_cast<unsigned long>(form + 1)), GX_OK);
    ASSERT_EQ(p->SetBoolean(2, 1), GX_OK);
    ASSERT_EQ(p->SetByte(3, 200), GX_OK);
    ASSERT_EQ(p->SetShort(4, static_cast<unsigned short>(-7)), GX_OK);
    ASSERT_EQ(p->SetInt(5, static_cast<unsigned long>(-123456)), GX_OK);
    ASSERT_EQ(p->SetLong(6, 2147483000L), GX_OK);
    ASSERT_EQ(p->SetFloat(7, 1.5f), GX_OK);
    ASSERT_EQ(p->SetDouble(8, -2.25), GX_OK);
    ASSERT_EQ(p->SetString(9, "O'Brien; DROP TABLE vals --"), GX_OK);
    ASSERT_EQ(p->SetBytes(10, bytes, sizeof bytes), GX_OK);
    unsigned long count = 0;
    ASSERT_EQ(p->ExecuteUpdate(nullptr, &count), GX_OK) << AllRecords();
    EXPECT_EQ(count, 1u);
    const std::vector<std::string> row =
        Row("SELECT b, t, s, i, l, f, d, v, length(x) FROM vals WHERE k = " + std::to_string(form + 1), 9);
    const std::vector<std::string> want = {"1", "200", "-7", "-123456", "2147483000", "1.5", "-2.25",
                                           "O'Brien; DROP TABLE vals --", "4"};
    ASSERT_EQ(row.size(), want.size()) << form;
    for (size_t c = 0; c < want.size(); ++c) {
      if (c == 5 || c == 6) EXPECT_DOUBLE_EQ(std::stod(row[c]), std::stod(want[c])) << form << " column " << c;
      else EXPECT_EQ(row[c], want[c]) << form << " column " << c;
    }
  }
  // Nulls of each kind, one statement used again.
  GXPtr<IGXDBPreparedStatement> p = Prepare(texts[0]);
  ASSERT_TRUE(p);
  const unsigned long types[] = {GX_JDBC_BIT, GX_JDBC_TINYINT, GX_JDBC_SMALLINT, GX_JDBC_INTEGER, GX_JDBC_INTEGER,
                                 GX_JDBC_REAL, GX_JDBC_DOUBLE, GX_JDBC_VARCHAR, GX_JDBC_VARBINARY};
  ASSERT_EQ(p->SetInt(1, 3), GX_OK);
  for (unsigned long i = 0; i < 9; ++i) ASSERT_EQ(p->SetNull(i + 2, types[i]), GX_OK) << i;
  unsigned long count = 0;
  ASSERT_EQ(p->ExecuteUpdate(nullptr, &count), GX_OK) << AllRecords();
  EXPECT_EQ(Count("WHERE k = 3 AND b IS NULL AND t IS NULL AND s IS NULL AND i IS NULL AND l IS NULL AND f IS NULL "
                  "AND d IS NULL AND v IS NULL AND x IS NULL"),
            1);
}

// Parameters keep their values over executions; a batch of three rows runs
// as one execution; a text over the whole row is read back exactly.
TEST_P(Odbc2Prepared, AParameterKeepsItsValueAndABatchInsertsItsRows) {
  GXPtr<IGXDBPreparedStatement> p = Prepare("INSERT INTO vals (k, v) VALUES (?, ?)");
  ASSERT_TRUE(p);
  ASSERT_EQ(p->SetString(2, "kept"), GX_OK);
  unsigned long count = 0;
  for (unsigned long k = 1; k <= 3; ++k) {
    ASSERT_EQ(p->SetInt(1, k), GX_OK);
    ASSERT_EQ(p->ExecuteUpdate(nullptr, &count), GX_OK) << AllRecords();
  }
  EXPECT_EQ(Count("WHERE v = 'kept'"), 3);
  for (unsigned long k = 10; k < 13; ++k) {
    ASSERT_EQ(p->SetInt(1, k), GX_OK);
    ASSERT_EQ(p->SetString(2, ("batch" + std::to_string(k)).c_str()), GX_OK);
    ASSERT_EQ(p->AddBatch(nullptr), GX_OK);
  }
  GXPtr<IGXValList> counts;
  ASSERT_EQ(p->ExecuteBatch(counts.put()), GX_OK) << AllRecords();
  ASSERT_TRUE(counts);
  EXPECT_EQ(Count("WHERE k >= 10"), 3);
  for (int k = 10; k < 13; ++k)
    EXPECT_EQ(Row("SELECT v FROM vals WHERE k = " + std::to_string(k), 1), std::vector<std::string>{"batch" +
                                                                                                     std::to_string(k)});
  // Nothing added since: refused, and the statement still runs.
  EXPECT_EQ(p->ExecuteBatch(counts.put()), GXE_NOTAVAILABLE);
  ASSERT_EQ(p->SetInt(1, 20), GX_OK);
  ASSERT_EQ(p->SetString(2, "after"), GX_OK);
  ASSERT_EQ(p->ExecuteUpdate(nullptr, &count), GX_OK) << AllRecords();
  EXPECT_EQ(count, 1u);
}

// A 100,000-byte text as data at execution, fed in pieces of 8192.
TEST_P(Odbc2Prepared, ALongTextGoesInPiecesAtExecution) {
  GXPtr<IGXDBPreparedStatement> p = Prepare("INSERT INTO vals (k, n) VALUES (?, ?)");
  ASSERT_TRUE(p);
  std::string text(100000, 'a');
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 26);
  ASSERT_EQ(p->SetInt(1, 7), GX_OK);
  ASSERT_EQ(p->SetAsciiStream(2, static_cast<unsigned long>(text.size())), GX_OK);
  char has = 1;
  ASSERT_EQ(p->Execute(nullptr, &has), GX_OK) << AllRecords();
  EXPECT_EQ(has, 0);
  unsigned long column = 0;
  ASSERT_EQ(p->GetBlobColumn(&column), GX_OK) << AllRecords();
  ASSERT_EQ(column, 2u);
  for (size_t at = 0; at < text.size(); at += 8192) {
    const int n = static_cast<int>(std::min<size_t>(8192, text.size() - at));
    ASSERT_EQ(p->UpdateBlobPiece(reinterpret_cast<const unsigned char*>(text.data() + at), n), GX_OK) << at;
  }
  // One byte more than declared is refused before it reaches the data source.
  EXPECT_EQ(p->UpdateBlobPiece(reinterpret_cast<const unsigned char*>("z"), 1), GXE_NOTAVAILABLE);
  ASSERT_EQ(p->GetBlobColumn(&column), GX_OK) << AllRecords();
  EXPECT_EQ(column, 0u);
  unsigned long updated = 9;
  ASSERT_EQ(p->GetUpdateCount(&updated), GX_OK);
  EXPECT_EQ(updated, 0u);
  EXPECT_EQ(Row("SELECT length(n), substr(n, 99975, 3) FROM vals WHERE k = 7", 2),
            (std::vector<std::string>{"100000", "efg"}));
}

// Refusals: each leaves the statement usable.
TEST_P(Odbc2Prepared, BadParametersAreRefusedAndTheStatementRunsAfterwards) {
  GXPtr<IGXDBPreparedStatement> p = Prepare("INSERT INTO vals (k, v) VALUES (?, ?)");
  ASSERT_TRUE(p);
  unsigned long count = 0;
  struct Case {
    const char* what;
    HRESULT hr;
  };
  tagGXDate date{2026, 1, 2};
  const Case cases[] = {
      {"index 0", p->SetInt(0, 1)},
      {"index beyond the markers", p->SetString(3, "x")},
      {"stream index beyond the markers", p->SetAsciiStream(3, 10)},
      {"a date where the data source reads no date text", p->SetDate(1, &date)},
      {"a long value cut to 32 bits", p->SetLong(1, 1L << 40)},
      {"parameter 2 never set", (p->SetInt(1, 1), p->ExecuteUpdate(nullptr, &count))},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hr, GXE_NOTAVAILABLE) << c.what;
  EXPECT_NE(AllRecords().find("no value for parameter 2"), std::string::npos) << AllRecords();
  ASSERT_EQ(p->SetString(2, "fine"), GX_OK);
  ASSERT_EQ(p->ExecuteUpdate(nullptr, &count), GX_OK) << AllRecords();
  EXPECT_EQ(Count("WHERE v = 'fine'"), 1);
  // A text that does not prepare: refused, its reason in the chain.
  GXPtr<IGXDBPreparedStatement> bad;
  // Both drivers may put the preparing off until the first execution.
  const HRESULT prepared = conn->PrepareStatement("INSERT INTO no_such_table VALUES (?)", GX_JDBC_TYPE_FORWARD_ONLY,
                                                  GX_JDBC_CONCUR_READ_ONLY, bad.put());
  EXPECT_TRUE(prepared == GXE_NOTAVAILABLE ? !bad : prepared == GX_OK && bad) << prepared;
  if (bad) {
    ASSERT_EQ(bad->SetInt(1, 1), GX_OK);
    EXPECT_EQ(bad->ExecuteUpdate(nullptr, &count), GXE_NOTAVAILABLE);
  }
}

// A query prepared with a parameter: its rows through the result set.
TEST_P(Odbc2Prepared, APreparedQueryReadsItsRows) {
  Exec("INSERT INTO vals (k, v) VALUES (1, 'one')");
  Exec("INSERT INTO vals (k, v) VALUES (2, 'two')");
  GXPtr<IGXDBPreparedStatement> p = Prepare("SELECT v FROM vals WHERE k = ?");
  ASSERT_TRUE(p);
  for (unsigned long k : {2ul, 1ul}) {
    ASSERT_EQ(p->SetInt(1, k), GX_OK);
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(p->ExecuteQuery(nullptr, rs.put()), GX_OK) << AllRecords();
    char has = 0;
    ASSERT_EQ(rs->Next(&has), GX_OK);
    ASSERT_EQ(has, 1);
    char text[16] = "";
    ASSERT_EQ(rs->GetString(1, text, sizeof text), GX_OK);
    EXPECT_STREQ(text, k == 1 ? "one" : "two");
  }
}

// A statement closed is kept by its connection: the same text prepared
// again for the same kind of cursor runs on it, with its own parameters and
// rows; another kind, a statement whose execution failed and (SQLite) a
// schema changed since are prepared afresh.
TEST_P(Odbc2Prepared, AStatementPreparedAgainRunsOnTheKeptOneWithItsOwnParameters) {
  Exec("CREATE UNIQUE INDEX vals_k ON vals (k)");
  Exec("INSERT INTO vals (k, v) VALUES (1, 'one')");
  Exec("INSERT INTO vals (k, v) VALUES (2, 'two')");
  const std::string query = "SELECT v FROM vals WHERE k = ?";
  ASSERT_TRUE(binder->made);
  std::atomic<uint32_t>& reused = binder->made->Stats().statementsReused;
  auto read = [&](IGXDBPreparedStatement* p, int k) {
    EXPECT_EQ(p->SetInt(1, k), GX_OK);
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(p->ExecuteQuery(nullptr, rs.put()), GX_OK) << AllRecords();
    char has = 0;
    std::string out;
    while (rs && rs->Next(&has) == GX_OK && has) {
      char text[16] = "";
      rs->GetString(1, text, sizeof text);
      out += text;
    }
    return out;
  };
  {
    GXPtr<IGXDBPreparedStatement> first = Prepare(query);
    ASSERT_TRUE(first);
    EXPECT_EQ(read(first.get(), 1), "one");
    first->Close();
  }
  const uint32_t before = reused.load();
  {
    GXPtr<IGXDBPreparedStatement> again = Prepare(query);
    ASSERT_TRUE(again);
    EXPECT_EQ(reused.load(), before + 1) << "the kept statement";
    EXPECT_EQ(read(again.get(), 2), "two") << "its own parameter, its own rows";
    // While it is in use, the same text gets a statement of its own.
    GXPtr<IGXDBPreparedStatement> beside = Prepare(query);
    EXPECT_EQ(reused.load(), before + 1);
    EXPECT_EQ(read(beside.get(), 1), "one");
    EXPECT_EQ(read(again.get(), 1), "one");
  }
  // Another kind of cursor does not get it.
  GXPtr<IGXDBPreparedStatement> scrolling;
  ASSERT_EQ(conn->PrepareStatement(query.c_str(), GX_JDBC_TYPE_SCROLL_INSENSITIVE, GX_JDBC_CONCUR_READ_ONLY,
                                   scrolling.put()),
            GX_OK);
  EXPECT_EQ(reused.load(), before + 1);
  scrolling.reset();

  // A statement whose execution failed is not kept; one that ran is.
  const std::string insert = "INSERT INTO vals (k, v) VALUES (?, 'new')";
  {
    GXPtr<IGXDBPreparedStatement> failing = Prepare(insert);
    ASSERT_TRUE(failing);
    failing->SetInt(1, 1);  // k is unique: 1 is there
    unsigned long count = 0;
    EXPECT_NE(failing->ExecuteUpdate(nullptr, &count), GX_OK);
  }
  const uint32_t afterFailure = reused.load();
  {
    GXPtr<IGXDBPreparedStatement> fresh = Prepare(insert);
    EXPECT_EQ(reused.load(), afterFailure) << "prepared afresh";
    fresh->SetInt(1, 7);
    unsigned long count = 0;
    EXPECT_EQ(fresh->ExecuteUpdate(nullptr, &count), GX_OK) << AllRecords();
  }
  GXPtr<IGXDBPreparedStatement> kept = Prepare(insert);
  EXPECT_EQ(reused.load(), afterFailure + 1);
}

// SQLite: a statement kept before the schema changed describes the old
// columns; it is dropped and the text prepared again.
TEST_P(Odbc2Prepared, AKeptStatementIsNotUsedAfterTheSchemaChanged) {
  if (Postgres()) GTEST_SKIP() << "the server checks its plans itself";
  Exec("INSERT INTO vals (k, v) VALUES (1, 'one')");
  const std::string query = "SELECT * FROM vals WHERE k = ?";
  ASSERT_TRUE(binder->made);
  std::atomic<uint32_t>& reused = binder->made->Stats().statementsReused;
  auto columns = [&](IGXDBPreparedStatement* p) {
    p->SetInt(1, 1);
    GXPtr<IGXDBResultSet> rs;
    EXPECT_EQ(p->ExecuteQuery(nullptr, rs.put()), GX_OK) << AllRecords();
    GXPtr<IGXDBResultSetMetaData> meta;
    unsigned long count = 0;
    if (rs && rs->GetMetaData(meta.put()) == GX_OK && meta) meta->GetColumnCount(&count);
    return count;
  };
  unsigned long before = 0;
  {
    GXPtr<IGXDBPreparedStatement> p = Prepare(query);
    ASSERT_TRUE(p);
    before = columns(p.get());
  }
  Exec("ALTER TABLE vals ADD COLUMN extra INTEGER");
  const uint32_t kept = reused.load();
  GXPtr<IGXDBPreparedStatement> p = Prepare(query);
  ASSERT_TRUE(p);
  EXPECT_EQ(reused.load(), kept) << "not the kept statement";
  EXPECT_EQ(columns(p.get()), before + 1);
}

INSTANTIATE_TEST_SUITE_P(Sources, Odbc2Prepared, ::testing::Values("books", "pgbooks"));

// Procedure calls on PostgreSQL: IN and OUT parameters read back, a
// set-returning function's rows, each execution with its own results.
class Odbc2Calls : public Odbc2Prepared {};

TEST_P(Odbc2Calls, OutputsAndResultsComeBackPerExecution) {
  Exec("CREATE OR REPLACE FUNCTION gx_twice(a integer, OUT b integer, OUT c varchar) AS "
       "$$ SELECT a * 2, 'n=' || a $$ LANGUAGE sql");
  Exec("CREATE OR REPLACE FUNCTION gx_upto(n integer) RETURNS SETOF integer AS "
       "$$ SELECT generate_series(1, n) $$ LANGUAGE sql");
  GXPtr<IGXDBCallableStatement> call;
  ASSERT_EQ(conn->PrepareCall("{call gx_twice(?, ?, ?)}", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY,
                              call.put()),
            GX_OK)
      << AllRecords();
  ASSERT_EQ(call->RegisterOutParameter(2, GX_JDBC_INTEGER, 0), GX_OK);
  ASSERT_EQ(call->RegisterOutParameter(3, GX_JDBC_VARCHAR, 0), GX_OK);
  for (unsigned long a : {21ul, 5ul}) {
    ASSERT_EQ(call->SetInt(1, a), GX_OK);
    char has = 0;
    ASSERT_EQ(call->Execute(nullptr, &has), GX_OK) << AllRecords();
    unsigned long b = 0;
    ASSERT_EQ(call->GetInt(2, &b), GX_OK);
    EXPECT_EQ(b, a * 2);
    char c[32] = "";
    ASSERT_EQ(call->GetString(3, c, sizeof c), GX_OK);
    EXPECT_STREQ(c, ("n=" + std::to_string(a)).c_str());
    char null = 1;
    ASSERT_EQ(call->WasNull(&null), GX_OK);
    EXPECT_EQ(null, 0);
  }
  GXPtr<IGXDBCallableStatement> rows;
  ASSERT_EQ(conn->PrepareCall("{call gx_upto(?)}", GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, rows.put()),
            GX_OK);
  for (unsigned long n : {3ul, 5ul}) {
    ASSERT_EQ(rows->SetInt(1, n), GX_OK);
    char has = 0;
    ASSERT_EQ(rows->Execute(nullptr, &has), GX_OK) << AllRecords();
    EXPECT_EQ(has, 1);
    GXPtr<IGXDBResultSet> rs;
    ASSERT_EQ(rows->GetResultSet(rs.put()), GX_OK);
    ASSERT_TRUE(rs);
    unsigned long seen = 0;
    while (rs->Next(&has) == GX_OK && has) {
      int v = 0;
      ASSERT_EQ(rs->GetInt(1, &v), GX_OK);
      EXPECT_EQ(v, static_cast<int>(++seen));
    }
    EXPECT_EQ(seen, n);
  }
}

INSTANTIATE_TEST_SUITE_P(Postgres, Odbc2Calls, ::testing::Values("pgbooks"));

}  // namespace
}  // namespace odbctest
