// Updatable result sets through the front end and this driver. PostgreSQL
// (its cursor declared and fetched a row at a time, so that it stands on the
// current row): positioned updates of texts read back exactly, of two
// columns, of a timestamp with its fraction and of a long text streamed in
// pieces; a positioned delete; an inserted row. SQLite: InsertRow works and
// a positioned change gives SQLite's own error, the result set usable after.
#include <cstring>

#include "frontend_fixture.h"

namespace odbctest {
namespace {

class Odbc2Updatable : public Odbc2FrontendSource {
 protected:
  void SetUp() override {
    Odbc2FrontendSource::SetUp();
    if (!conn) return;
    Exec("DROP TABLE IF EXISTS upd");
    Exec(std::string("CREATE TABLE upd (k INTEGER, v VARCHAR(40), w VARCHAR(40), ts TIMESTAMP, n ") +
         (Postgres() ? "TEXT)" : "LONGVARCHAR)"));
    for (int k = 1; k <= 4; ++k)
      Exec("INSERT INTO upd (k, v, w) VALUES (" + std::to_string(k) + ", 'v" + std::to_string(k) + "', 'w')");
  }
  void TearDown() override {
    if (conn) {
      conn->SetAutoCommit(1);
      Exec("DROP TABLE IF EXISTS upd");
    }
    rs.reset();
    statement.reset();
    conn.reset();
    Odbc2FrontendSource::TearDown();
  }
  // The rows of upd as "k|v|w|ts|length(n)" (NULL for a null), by k.
  std::vector<std::string> Rows() {
    GXPtr<IGXDBStatement> s;
    EXPECT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, s.put()), GX_OK);
    GXPtr<IGXDBResultSet> r;
    EXPECT_EQ(s->ExecuteQuery(Postgres() ? "SELECT k, v, w, to_char(ts, 'YYYY-MM-DD HH24:MI:SS.US'), length(n) "
                                           "FROM upd ORDER BY k"
                                         : "SELECT k, v, w, ts, length(n) FROM upd ORDER BY k",
                              r.put()),
              GX_OK)
        << AllRecords();
    std::vector<std::string> rows;
    char has = 0;
    while (r && r->Next(&has) == GX_OK && has) {
      std::string row;
      for (unsigned long c = 1; c <= 5; ++c) {
        char text[256] = "";
        char null = 0;
        r->GetString(c, text, sizeof text);
        r->WasNull(&null);
        row += std::string(c > 1 ? "|" : "") + (null ? "NULL" : text);
      }
      rows.push_back(row);
    }
    return rows;
  }
  // An updatable forward-only result over `sql`, on its first row when `next`.
  void Open(const char* sql) {
    rs.reset();
    statement.reset();
    ASSERT_EQ(conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE, statement.put()), GX_OK);
    ASSERT_EQ(statement->ExecuteQuery(sql, rs.put()), GX_OK) << AllRecords();
  }
  void Next() {
    char has = 0;
    ASSERT_EQ(rs->Next(&has), GX_OK) << AllRecords();
    ASSERT_TRUE(has);
  }
  GXPtr<IGXDBStatement> statement;
  GXPtr<IGXDBResultSet> rs;
};

using Odbc2PositionedChanges = Odbc2Updatable;
using Odbc2NoPositionedChanges = Odbc2Updatable;

TEST_P(Odbc2PositionedChanges, UpdatesAndDeletesTheCursorsRow) {
  ASSERT_EQ(conn->SetAutoCommit(0), GX_OK);
  Open("SELECT k, v, w, ts, n FROM upd WHERE k > 0");
  unsigned long need = 0;
  // Row 1: two texts, one with a quote, a semicolon and a comment.
  Next();
  ASSERT_EQ(rs->UpdateString(2, "it's; -- done"), GX_OK);
  ASSERT_EQ(rs->UpdateString(3, "two"), GX_OK);
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK) << AllRecords();
  EXPECT_EQ(need, 0u);
  ASSERT_EQ(rs->MoveToCurrentRow(), GX_OK);
  // Row 2: a timestamp with its fraction (kept to the microsecond).
  Next();
  tagGXTimestamp stamp{126, 11, 31, 23, 59, 58, 123456789};
  ASSERT_EQ(rs->UpdateTimestamp(4, &stamp), GX_OK);
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK) << AllRecords();
  ASSERT_EQ(rs->CancelRowUpdates(), GX_OK);
  // Row 3 goes.
  Next();
  ASSERT_EQ(rs->DeleteRow(), GX_OK) << AllRecords();
  // Row 4: a long text of 20,000 bytes in pieces.
  Next();
  const std::string text(20000, 'x');
  ASSERT_EQ(rs->UpdateAsciiStream(5, static_cast<unsigned long>(text.size())), GX_OK) << AllRecords();
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK) << AllRecords();
  ASSERT_EQ(need, 1u);
  unsigned long column = 0;
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK) << AllRecords();
  ASSERT_EQ(column, 5u);
  for (size_t at = 0; at < text.size(); at += 8192) {
    const int n = static_cast<int>(std::min<size_t>(8192, text.size() - at));
    ASSERT_EQ(rs->UpdateBlobPiece(reinterpret_cast<const unsigned char*>(text.data() + at), n), GX_OK)
        << AllRecords();
  }
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK) << AllRecords();
  EXPECT_EQ(column, 0u);
  rs.reset();
  statement.reset();
  ASSERT_EQ(conn->Commit(), GX_OK) << AllRecords();
  const std::vector<std::string> want = {"1|it's; -- done|two|NULL|NULL",
                                         "2|v2|w|2026-12-31 23:59:58.123456|NULL", "4|v4|w|NULL|20000"};
  EXPECT_EQ(Rows(), want);
}

// A new row; nothing set inserts nothing.
TEST_P(Odbc2Updatable, InsertRowAddsTheValuesSet) {
  Open("SELECT k, v, w, ts, n FROM upd");
  unsigned long need = 0;
  ASSERT_EQ(rs->MoveToInsertRow(), GX_OK);
  ASSERT_EQ(rs->InsertRow(&need), GX_OK);
  ASSERT_EQ(rs->UpdateInt(1, 9), GX_OK);
  ASSERT_EQ(rs->UpdateString(2, "O'Brien; DROP TABLE upd --"), GX_OK);
  ASSERT_EQ(rs->UpdateNull(3), GX_OK);
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllRecords();
  EXPECT_EQ(need, 0u);
  rs.reset();
  statement.reset();
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.back(), "9|O'Brien; DROP TABLE upd --|NULL|NULL|NULL");
}

// SQLite has no positioned statements: its own error, and the result set
// goes on working.
TEST_P(Odbc2NoPositionedChanges, APositionedChangeWithoutServerCursorsFailsWithTheSourcesError) {
  Open("SELECT k, v FROM upd");
  Next();
  ASSERT_EQ(rs->UpdateString(2, "changed"), GX_OK);
  unsigned long need = 0;
  EXPECT_EQ(rs->UpdateRow(&need), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(0x801B0002, "UpdateRow: (S1000): [SQLite]near \"OF\": syntax error"), 1u) << AllRecords();
  ASSERT_EQ(rs->MoveToInsertRow(), GX_OK);
  ASSERT_EQ(rs->UpdateInt(1, 5), GX_OK);
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllRecords();
  rs.reset();
  statement.reset();
  EXPECT_EQ(Rows().size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(Sources, Odbc2Updatable, ::testing::Values("books", "pgcursor"));
INSTANTIATE_TEST_SUITE_P(Sqlite, Odbc2NoPositionedChanges, ::testing::Values("books"));
INSTANTIATE_TEST_SUITE_P(Postgres, Odbc2PositionedChanges, ::testing::Values("pgcursor"));

}  // namespace
}  // namespace odbctest
