// Prepared queries on SQLite and PostgreSQL: markers by name and by place,
// markers inside literals left alone, update counts, missing values.
#include <sqlite3.h>

#include "odbc_test_support.h"
#include "odbc_prepared_query.h"
#include "pg_server.h"

namespace odbctest {
namespace {

// The fixture below asks this one server for its data source line on the SQLite runs too, so both
// databases share the same setup.
PgServer& g_pg = PgServer::Get();

// ResolveODBCParams rewrites the text in place and lists the markers it replaced under the keys
// "1", "2" and so on, in order of appearance. The cases pin down what is no marker: anything
// inside single or double quotes, a doubled quote that does not end its literal, and the
// PostgreSQL cast a::text.
TEST(OdbcMarkers, MarkersBecomeQuestionMarksOutsideLiteralsOnly) {
  const std::tuple<const char*, const char*, std::vector<std::string>> cases[] = {
      {"SELECT * FROM t WHERE id = :custid", "SELECT * FROM t WHERE id = ?", {":custid"}},
      {"UPDATE t SET a = ? WHERE b = &b_2", "UPDATE t SET a = ? WHERE b = ?", {"?", "&b_2"}},
      {"SELECT ':nope', \"?x\" FROM t WHERE a = :a", "SELECT ':nope', \"?x\" FROM t WHERE a = ?", {":a"}},
      {"SELECT 'it''s :no' WHERE a = ?", "SELECT 'it''s :no' WHERE a = ?", {"?"}},
      {"SELECT a::text FROM t", "SELECT a::text FROM t", {}},
      {"SELECT 1", "SELECT 1", {}},
  };
  for (const auto& [in, out, markers] : cases) {
    SCOPED_TRACE(in);
    std::string text = in;
    GXPtr<IGXValList> names;
    ASSERT_EQ(ResolveODBCParams(&text, names.put()), GX_OK);
    EXPECT_EQ(text, out);
    std::vector<std::string> got;
    // A text without markers may give back no list at all, so names is tested before it is
    // counted; a null list and an empty one both match the empty expectation.
    for (size_t i = 1; names && i <= names->GetCount(); ++i) {
      const char* m = nullptr;
      GXGetValListString(names.get(), std::to_string(i).c_str(), &m);
      got.emplace_back(m ? m : "");
    }
    EXPECT_EQ(got, markers);
  }
}

// Each TEST_P below runs once per database on a fresh customers table of three rows; the parameter
// picks the data source.
class PreparedOdbc : public OdbcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    // The parameter is a const char*, so it is copied into a string first: != on the bare pointer
    // would compare addresses, not text.
    const std::string db = GetParam();
    if (db != "sqlite") {
      ASSERT_TRUE(g_pg.Running());
    }
    // The data sources are written before Start, and both are there whichever database the run
    // uses.
    WriteSharedDataSources(g_pg.DataSource("pgbooks"));
    Start(Conf().Library(1, kDriverManager));
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", std::string(GetParam()) == "sqlite" ? "books" : "pgbooks");
    GXSetValListString(props.get(), "USER", "gxtest");
    ASSERT_EQ(module->CreateConn(0, 1, props.get(), conn.put()), GX_OK) << AllRecords();
    Run("DROP TABLE IF EXISTS customers");
    Run("CREATE TABLE customers (id integer, name varchar(40))");
    Run("INSERT INTO customers VALUES (1, 'Ann'), (2, 'Bob'), (3, 'O''Brien')");
  }
  // As a member, conn would otherwise live until the fixture is destroyed, after
  // OdbcTest::TearDown has run; it is released here first.
  void TearDown() override {
    conn.reset();
    OdbcTest::TearDown();
  }
  // A failed ASSERT leaves only this helper, not the test that called it.
  void Run(const char* sql) {
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(conn->ExecuteQuery(0, Query(sql).get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  }
  GXPtr<IGXPreparedQuery> Prepare(const char* sql) {
    GXPtr<IGXPreparedQuery> pq;
    EXPECT_EQ(conn->PrepareQuery(0, Query(sql).get(), nullptr, nullptr, pq.put()), GX_OK) << AllRecords();
    return pq;
  }
  GXPtr<IGXDataConn> conn;
};

// A place counts every marker, named ones too: the lone ? is the second marker of the text, so its
// value goes under ":2". Ann is found by id 1 and O'Brien by name, with the apostrophe given plain
// and not doubled as in SQL text.
TEST_P(PreparedOdbc, NamedAndPlacedMarkersTakeTheirValues) {
  GXPtr<IGXPreparedQuery> pq = Prepare("SELECT name FROM customers WHERE id = :custid OR name = ? ORDER BY id");
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(values.get(), ":custid", 1);
  GXSetValListString(values.get(), ":2", "O'Brien");
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(pq->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  std::vector<std::string> names;
  // After Execute the result set already stands on its first row, so each row is read before
  // FetchNext moves on.
  for (HRESULT hr = GX_OK; hr == GX_OK; hr = rs->FetchNext()) {
    char text[64];
    rs->GetValueString(1, text, sizeof text);
    names.emplace_back(text);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Ann", "O'Brien"}));

  // With :custid given but nothing for the second marker, Execute fails and the record names the
  // missing one by its place.
  auto none = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(none.get(), ":custid", 2);
  EXPECT_EQ(pq->Execute(0, none.get(), nullptr, nullptr, rs.put()), 0x8024000Du);
  EXPECT_EQ(Records("no value for parameter :2"), 1u) << AllRecords();
}

// The literal holds both kinds of marker. If either were replaced or counted, column 1 would
// change or the single value for :id would no longer be enough.
TEST_P(PreparedOdbc, AMarkerInsideALiteralStaysText) {
  GXPtr<IGXPreparedQuery> pq = Prepare("SELECT CAST(':id?' AS varchar(8)), name FROM customers WHERE id = :id");
  auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(values.get(), ":id", 2);
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(pq->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
  char text[64];
  rs->GetValueString(1, text, sizeof text);
  EXPECT_STREQ(text, ":id?");
  rs->GetValueString(2, text, sizeof text);
  EXPECT_STREQ(text, "Bob");
}

// Values are found under bare places here, "1" and "2", without the colon used above. The first
// value would end its literal and drop the table if it were pasted into the SQL text; bound as a
// parameter it is only a name, and the last query finds it in all three rows.
TEST_P(PreparedOdbc, UpdatesReportTheirCountAndCanRunAgain) {
  GXPtr<IGXPreparedQuery> pq = Prepare("UPDATE customers SET name = ? WHERE id <= ?");
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (int upTo : {2, 3}) {
    auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(values.get(), "1", "x'; DROP TABLE customers; --");
    GXSetValListInt(values.get(), "2", upTo);
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(pq->Execute(0, values.get(), nullptr, props.get(), rs.put()), GX_OK) << AllRecords();
    // The same props list serves both runs, so the second count must replace the first: ids 1 and
    // 2 give 2, then ids 1 to 3 give 3, rows already renamed included.
    EXPECT_EQ(GXGetValListInt(props.get(), "UPDATE_COUNT"), upTo);
  }
  GXPtr<IGXResultSet> rs;
  ASSERT_EQ(conn->ExecuteQuery(0, Query("SELECT count(*) FROM customers WHERE name LIKE 'x%'").get(), nullptr, nullptr,
                               rs.put()),
            GX_OK);
  unsigned long n = 0;
  rs->GetValueInt(1, &n);
  EXPECT_EQ(n, 3u);
  // Only the two runs of the prepared query are counted, not the fixture's direct statements or
  // the SELECT above.
  EXPECT_EQ(module->Stats().preparedExecutions.load(), 2u);
}

// Date literals given as parameters reach the database with their year and
// milliseconds as written.
TEST_P(PreparedOdbc, DateParametersKeepTheirYearAndMilliseconds) {
  const bool sqlite = std::string(GetParam()) == "sqlite";
  Run("DROP TABLE IF EXISTS visits");
  Run("CREATE TABLE visits (id integer, at timestamp)");
  const struct {
    const char* value;
    const char* stored;  // how the database's own text of the value begins
  } cases[] = {
      {"{ts '2024-03-05 06:07:08.005'}", "2024-03-05 06:07:08.005"},
      {"{ts '9999-12-31 23:59:59.999'}", "9999-12-31 23:59:59.999"},
      {"{d '0001-01-01'}", "0001-01-01"},
      {"2024-03-05 06:07:08.05", "2024-03-05 06:07:08.05"},
  };
  GXPtr<IGXPreparedQuery> pq = Prepare("INSERT INTO visits VALUES (:id, :at)");
  int id = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListInt(values.get(), ":id", ++id);
    GXSetValListString(values.get(), ":at", c.value);
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(pq->Execute(0, values.get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
    // The database turns the value into text itself, by concatenation on SQLite and by a cast on
    // PostgreSQL, so what is compared is the stored value and not a timestamp converted on the way
    // back.
    const std::string sql = std::string(sqlite ? "SELECT '' || at" : "SELECT CAST(at AS varchar)") +
                            " FROM visits WHERE id = " + std::to_string(id);
    ASSERT_EQ(conn->ExecuteQuery(0, Query(sql.c_str()).get(), nullptr, nullptr, rs.put()), GX_OK) << AllRecords();
    char text[64] = "";
    rs->GetValueString(1, text, sizeof text);
    // rfind from position 0 tests only the start of the text, so a longer form passes: "0001-01-01
    // 00:00:00" for "0001-01-01". The fraction .05 must stay 50 milliseconds; stored as 5 it would
    // read .005 and fail.
    EXPECT_EQ(std::string(text).rfind(c.stored, 0), 0u) << text;
  }
}

INSTANTIATE_TEST_SUITE_P(Databases, PreparedOdbc, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace odbctest
