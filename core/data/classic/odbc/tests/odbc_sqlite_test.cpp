// Queries on SQLite through the driver manager (driver 1, a DSN of odbc.ini)
// and through the SQLite driver loaded as a CLI library (driver 128): the
// connection cache, the rows in blocks, buffering, long columns, widths,
// NULLs and update counts.
#include <sqlite3.h>

#include "gx/results.h"
#include "odbc_test_support.h"

namespace odbctest {
namespace {

// Each test gets a fresh items table of 121 rows: ids 1 to 120 with the price id + 0.5, and a last
// row that is NULL but for its long note.
class SqliteOdbc : public OdbcTest {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    // The data source "books" of the process's shared odbc.ini: the driver
    // manager may read an earlier test's file again, which is gone by then.
    WriteSharedDataSources("");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(SharedSqlitePath().c_str(), &db), SQLITE_OK);
    // CREATE TABLE has no IF NOT EXISTS, so SetUp fails if the shared database still holds the
    // table of an earlier test.
    std::string sql =
        "CREATE TABLE items (id INTEGER, name VARCHAR(20), code CHAR(10), price DOUBLE, note LONGVARCHAR);";
    for (int i = 1; i <= 120; ++i)
      sql += "INSERT INTO items VALUES (" + std::to_string(i) + ", 'item" + std::to_string(i) + "', 'c" +
             std::to_string(i) + "', " + std::to_string(i) + ".5, NULL);";
    // Queries reach this row with "id IS NULL"; a condition such as id <= 40 leaves it out, as a
    // comparison with NULL is not true.
    sql += "INSERT INTO items VALUES (NULL, NULL, NULL, NULL, '" + std::string(10000, 'n') + "');";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
  // Driver numbers 1 and 128 stand for the two ways to SQLite in the tests that loop over both. An
  // extra line goes into the DAE section and must be there before Start.
  void StartBoth(const char* extra = nullptr) {
    Conf conf;
    conf.Library(1, kDriverManager).Library(128, kSqliteDriver, "INFORMIX_CLI");
    if (extra) conf.Line("DAE", extra);
    Start(conf);
  }
  GXPtr<IGXValList> Props(const char* dsn = "books") {
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(list.get(), "DSN", dsn);
    GXSetValListString(list.get(), "DB", "");
    return list;
  }
  GXPtr<IGXDataConn> Connect(unsigned long driver = 1) {
    GXPtr<IGXDataConn> conn;
    EXPECT_EQ(module->CreateConn(0, driver, Props().get(), conn.put()), GX_OK) << AllRecords();
    return conn;
  }
  // The props list works both ways: it carries the RS_ settings of RowProps in and brings
  // UPDATE_COUNT back. Without a list the defaults apply.
  GXPtr<IGXResultSet> Run(IGXDataConn* conn, const char* sql, IGXValList* props = nullptr, unsigned long flags = 0) {
    GXPtr<IGXResultSet> rs;
    EXPECT_EQ(conn->ExecuteQuery(flags, Query(sql).get(), nullptr, props, rs.put()), GX_OK) << AllRecords();
    return rs;
  }
  // The limits of 1000 rows and 1000000 for the size are well above what the queries on the short
  // columns return; tests that want the buffer to grow lower RS_MAX_ROWS afterwards.
  static GXPtr<IGXValList> RowProps(int fetchSize, bool buffering) {
    auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(list.get(), "RS_BUFFERING", buffering ? "TRUE" : "FALSE");
    GXSetValListInt(list.get(), "RS_FETCH_SIZE", fetchSize);
    GXSetValListInt(list.get(), "RS_MAX_ROWS", 1000);
    GXSetValListInt(list.get(), "RS_MAX_SIZE", 1000000);
    return list;
  }
};

TEST_F(SqliteOdbc, AReleasedConnectionIsUsedAgainOnEitherDriver) {
  StartBoth();
  for (unsigned long driver : {1ul, 128ul}) {
    SCOPED_TRACE(driver);
    // The counter runs on across both drivers, so each round compares with its own starting value.
    const uint32_t before = module->Stats().connectionsMade;
    // The first connection is released at once; the next Connect must take it from the cache,
    // which makes one new connection per driver and not two.
    Connect(driver).reset();
    GXPtr<IGXDataConn> again = Connect(driver);
    EXPECT_EQ(module->Stats().connectionsMade.load(), before + 1);
    GXPtr<IGXResultSet> rs = Run(again.get(), "SELECT count(*) FROM items");
    unsigned long n = 0;
    EXPECT_EQ(rs->GetValueInt(1, &n), GX_OK);
    EXPECT_EQ(n, 121u);
  }
}

// Block sizes 25 and 100 both leave a last block of 20 rows out of 120, so the end of the rows
// falls inside a block; size 1 makes every row a block.
TEST_F(SqliteOdbc, RowsComeInBlocksOfTheFetchSizeAndTheConnectionGoesBackAtTheEnd) {
  StartBoth();
  for (int fetchSize : {1, 25, 100}) {
    for (bool buffering : {false, true}) {
      SCOPED_TRACE(std::to_string(fetchSize) + (buffering ? " buffered" : ""));
      GXPtr<IGXResultSet> rs;
      {
        // The caller's connection pointer goes away at the end of this scope, before the rows are
        // read: the result set alone has to keep the connection in use.
        GXPtr<IGXDataConn> conn = Connect();
        rs = Run(conn.get(), "SELECT id, name FROM items WHERE id IS NOT NULL ORDER BY id",
                 RowProps(fetchSize, buffering).get());
      }
      // The cast relies on the module's result sets being GXDSODBCResultSet; the block size is not
      // asked through the interface.
      EXPECT_EQ(static_cast<GXDSODBCResultSet*>(rs.get())->RowsPerBlock(), static_cast<unsigned long>(fetchSize));
      unsigned long rows = 0, sum = 0;
      HRESULT hr = GX_OK;
      for (; hr == GX_OK; hr = rs->FetchNext()) {
        unsigned long id = 0;
        EXPECT_EQ(rs->GetValueInt(1, &id), GX_OK);
        sum += id;
        ++rows;
      }
      EXPECT_EQ(hr, GX_DA_NOMOREROWS);
      EXPECT_EQ(rows, 120u);
      EXPECT_EQ(sum, 120u * 121 / 2);
      // Fetching again past the end gives the same answer.
      EXPECT_EQ(rs->FetchNext(), GX_DA_NOMOREROWS);
      // The result set is still held here: reaching the last row is what gives the connection
      // back, not the release.
      EXPECT_EQ(module->Stats().connectionsOpen.load(), 1u);  // free in the cache, not closed
      rs.reset();
      // One connection serves all six rounds; had a round failed to give it back, the next one
      // would have made another.
      EXPECT_EQ(module->Stats().connectionsMade.load(), 1u);
    }
  }
}

// With blocks of 25, row 40 lies in the second block. Unbuffered, the first block is gone by then,
// so row 3 is refused and the position stays at 40; buffered, row 3 is still there. Rows count
// from 1, so 0 is refused as an argument, while 61 is simply past the end of the 60 rows.
TEST_F(SqliteOdbc, MoveToGoesBackOnlyWhenBuffered) {
  StartBoth();
  GXPtr<IGXDataConn> conn = Connect();
  for (bool buffering : {false, true}) {
    SCOPED_TRACE(buffering);
    GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT id FROM items WHERE id <= 60 ORDER BY id", RowProps(25, buffering).get());
    EXPECT_EQ(rs->MoveTo(40), GX_OK);
    unsigned long id = 0;
    rs->GetValueInt(1, &id);
    EXPECT_EQ(id, 40u);
    EXPECT_EQ(rs->MoveTo(3), buffering ? GX_OK : 0x8024000Du);
    rs->GetValueInt(1, &id);
    EXPECT_EQ(id, buffering ? 3u : 40u);
    EXPECT_EQ(rs->MoveTo(0), 0x80240002u);
    EXPECT_EQ(rs->MoveTo(61), GX_DA_NOMOREROWS);
  }
}

// RS_MAX_ROWS sets the first size of the buffer here, not a limit: all 120 rows come although it
// says 5.
TEST_F(SqliteOdbc, ABufferThatGrowsKeepsTheRowsBeforeIt) {
  StartBoth();
  GXPtr<IGXDataConn> conn = Connect();
  auto props = RowProps(4, true);
  GXSetValListInt(props.get(), "RS_MAX_ROWS", 5);  // room for two blocks at first
  GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT id, name FROM items WHERE id <= 120 ORDER BY id", props.get());
  // Starts at 1 because the result set already stands on the first row.
  unsigned long rows = 1;
  while (rs->FetchNext() == GX_OK) ++rows;
  ASSERT_EQ(rows, 120u);
  // With blocks of 4 and a first buffer of 8 rows, row 5 opens the second block and row 9 is the
  // first one after the buffer had to grow. Row 2 comes last, to go back from the very end.
  for (unsigned long row : {1ul, 5ul, 9ul, 60ul, 120ul, 2ul}) {
    SCOPED_TRACE(row);
    ASSERT_EQ(rs->MoveTo(row), GX_OK);
    unsigned long id = 0;
    EXPECT_EQ(rs->GetValueInt(1, &id), GX_OK);
    EXPECT_EQ(id, row);
    char name[32] = {};
    EXPECT_EQ(rs->GetValueString(2, name, sizeof name), GX_OK);
    EXPECT_EQ(std::string(name), "item" + std::to_string(row));
  }
}

// Every column of every row, NULLs included, comes from its own place in
// the row buffer: at odd block sizes, with and without buffering, read as
// fetched and (buffered) again after moving back.
TEST_F(SqliteOdbc, EachValueAndNullIsReadFromItsOwnRowAndColumn) {
  StartBoth();
  GXPtr<IGXDataConn> conn = Connect();
  // Column 4 is NULL on every third row and column 5 on every fourth, so the pattern of NULLs
  // shifts from row to row: row 3 has only the first, row 8 only the second, row 12 both and row 1
  // neither. A NULL mark taken from a neighbouring row or column gives a wrong answer somewhere.
  const char* sql =
      "SELECT id, name, price, CASE WHEN id % 3 = 0 THEN NULL ELSE id * 10 END, "
      "CASE WHEN id % 4 = 0 THEN NULL ELSE code END FROM items WHERE id <= 40 ORDER BY id";
  // Compares the row the result set stands on with what its number demands; the caller has to move
  // there first.
  auto check = [&](IGXResultSet* rs, unsigned long row) {
    SCOPED_TRACE(row);
    unsigned long id = 0, tens = 0;
    double price = 0;
    char name[32] = {}, code[32] = {}, null4 = 0, null5 = 0;
    EXPECT_EQ(rs->GetValueInt(1, &id), GX_OK);
    EXPECT_EQ(id, row);
    rs->GetValueString(2, name, sizeof name);
    EXPECT_EQ(std::string(name), "item" + std::to_string(row));
    rs->GetValueDouble(3, &price);
    // Exact comparison holds, because a half has an exact binary form.
    EXPECT_EQ(price, row + 0.5);
    rs->WasNull(4, &null4);
    rs->WasNull(5, &null5);
    EXPECT_EQ(null4, row % 3 == 0 ? 1 : 0);
    EXPECT_EQ(null5, row % 4 == 0 ? 1 : 0);
    if (!null4) {
      rs->GetValueInt(4, &tens);
      EXPECT_EQ(tens, row * 10);
    }
    if (!null5) {
      rs->GetValueString(5, code, sizeof code);
      // The codes up to row 40 have at most three characters, so comparing four also catches one
      // too many.
      EXPECT_EQ(std::string(code).substr(0, 4), ("c" + std::to_string(row)).substr(0, 4));
    }
  };
  // A block of 3 puts the NULLs of column 4 in the last row of each block, while with 7 they move
  // through the block.
  for (int fetchSize : {1, 3, 7}) {
    for (bool buffering : {false, true}) {
      SCOPED_TRACE(std::to_string(fetchSize) + (buffering ? " buffered" : ""));
      auto props = RowProps(fetchSize, buffering);
      GXSetValListInt(props.get(), "RS_MAX_ROWS", 4);  // buffering: the buffer grows on the way
      GXPtr<IGXResultSet> rs = Run(conn.get(), sql, props.get());
      unsigned long row = 0;
      for (HRESULT hr = GX_OK; hr == GX_OK; hr = rs->FetchNext()) check(rs.get(), ++row);
      EXPECT_EQ(row, 40u);
      // Only a buffered result set can go back, so the second reading is left out otherwise.
      if (buffering)
        for (unsigned long back : {1ul, 12ul, 3ul, 40ul, 8ul}) {
          ASSERT_EQ(rs->MoveTo(back), GX_OK);
          check(rs.get(), back);
        }
    }
  }
}

TEST_F(SqliteOdbc, ColumnWidthsValuesAndNulls) {
  StartBoth();
  GXPtr<IGXDataConn> conn = Connect();
  GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT id, name, code, price FROM items WHERE id = 7");
  // The sizes are those the column reports, not the declared lengths: CHAR(10) gives 16.
  const std::pair<unsigned long, unsigned long> widths[] = {{1, 8}, {3, 16}};
  for (auto [ordinal, width] : widths) {
    GXPtr<IGXColumn> column;
    ASSERT_EQ(rs->GetColumnByOrd(ordinal, column.put()), GX_OK);
    unsigned long size = 0;
    column->GetSize(&size);
    EXPECT_EQ(size, width) << ordinal;
  }
  char text[64];
  EXPECT_EQ(rs->GetValueString(2, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "item7");
  EXPECT_EQ(rs->GetValue("NAME", text, sizeof text), GX_OK);  // names compared upper-cased
  EXPECT_STREQ(text, "item7");
  double price = 0;
  EXPECT_EQ(rs->GetValueDouble(4, &price), GX_OK);
  EXPECT_DOUBLE_EQ(price, 7.5);
  unsigned long asInt = 0;
  // The fraction is cut off: 7.5 reads as 7.
  EXPECT_EQ(rs->GetValueInt(4, &asInt), GX_OK);  // converted, not raw bytes
  EXPECT_EQ(asInt, 7u);
  rs.reset();

  rs = Run(conn.get(), "SELECT id, name FROM items WHERE id IS NULL");
  char isNull = 0;
  EXPECT_EQ(rs->WasNull(1, &isNull), GX_OK);
  EXPECT_EQ(isNull, 1);
  EXPECT_EQ(rs->GetValueString(1, text, sizeof text), 0x8024000Du);  // LogicalNull 0
  // The buffer still held "item7" from the reads above, so the empty text shows that the failed
  // read cleared it.
  EXPECT_STREQ(text, "");
}

// Ordinal 0 in the table marks a name that must not be found. Among these are beginnings of a
// column name, longer names, and "code", which the alias Code2 has replaced.
TEST_F(SqliteOdbc, AColumnIsFoundByItsWholeNameInAnyCase) {
  StartBoth();
  GXPtr<IGXDataConn> conn = Connect();
  GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT id, name, code AS Code2, price FROM items WHERE id = 7");
  const std::pair<const char*, unsigned long> cases[] = {
      {"id", 1},  {"ID", 1},    {"name", 2}, {"NaMe", 2}, {"code2", 3}, {"CODE2", 3},  {"price", 4},
      {"nam", 0}, {"names", 0}, {"i", 0},    {"", 0},     {"code", 0},  {"pric e", 0}, {"idx", 0},
  };
  for (auto [name, ordinal] : cases) {
    SCOPED_TRACE(name);
    unsigned long found = 0;
    EXPECT_EQ(rs->GetColumnOrdinal(name, &found), ordinal ? GX_OK : GXE_NOTAVAILABLE);
    EXPECT_EQ(found, ordinal);
  }
}

// The same read fails at the end of ColumnWidthsValuesAndNulls, where the setting is not given;
// here it succeeds.
TEST_F(SqliteOdbc, LogicalNullReadsNullsAsZero) {
  StartBoth("LogicalNull = 1");
  GXPtr<IGXDataConn> conn = Connect();
  GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT id FROM items WHERE id IS NULL");
  char text[16] = "x";
  EXPECT_EQ(rs->GetValueString(1, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "0");
}

TEST_F(SqliteOdbc, LongColumnsAreReadInPieces) {
  StartBoth();
  GXPtr<IGXDataConn> conn = Connect();
  GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT note FROM items WHERE id IS NULL", RowProps(25, false).get());
  // A fetch size of 25 was asked for, but a long column in the query brings the block down to one
  // row.
  EXPECT_EQ(static_cast<GXDSODBCResultSet*>(rs.get())->RowsPerBlock(), 1u);
  char raw[8];
  // A long column cannot be read as a plain value; it comes only through the pieces below.
  EXPECT_EQ(rs->GetValueByOrd(1, raw, sizeof raw), 0x8024000Du);
  std::string note;
  // 10000 bytes come as 4096, 4096 and 1808, and a fourth call with length 0 marks the end. The
  // limit of ten rounds stops the test if that end never comes.
  for (int pieces = 0; pieces < 10; ++pieces) {
    GXPtr<IGXBuffer> piece;
    unsigned long n = 0;
    ASSERT_EQ(rs->GetValuePieceByOrd(1, piece.put(), 4096, &n), GX_OK);
    if (n == 0) break;
    note.append(reinterpret_cast<char*>(piece->GetAddress()), n);
  }
  EXPECT_EQ(note, std::string(10000, 'n'));
}

TEST_F(SqliteOdbc, UpdatesReportTheirCount) {
  StartBoth();
  GXPtr<IGXDataConn> conn = Connect();
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  Run(conn.get(), "UPDATE items SET name = 'cheap' WHERE price < 5", props.get());
  // Prices 1.5 to 4.5 are below 5, so ids 1 to 4 change; the row with a NULL price does not match.
  EXPECT_EQ(GXGetValListInt(props.get(), "UPDATE_COUNT"), 4);
  GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT count(*) FROM items WHERE name = 'cheap'");
  unsigned long n = 0;
  rs->GetValueInt(1, &n);
  EXPECT_EQ(n, 4u);
}

// A query whose text comes again runs on the statement kept from its last
// run: with the rows of its own run, beside a run of the same text still
// open, and with the columns the table has now.
TEST_F(SqliteOdbc, AQueryTextThatComesAgainRunsOnTheStatementKeptForIt) {
  StartBoth();
  GXPtr<IGXDataConn> conn = Connect();
  const uint32_t before = module->Stats().statementsReused;
  // The result set is released at the end of each round, which frees its statement for the next.
  // The first run prepares it, so three rounds count two reuses.
  for (int round = 0; round < 3; ++round) {
    GXPtr<IGXResultSet> rs = Run(conn.get(), "SELECT id FROM items WHERE id >= 2 ORDER BY id");
    unsigned long id = 0;
    ASSERT_TRUE(rs);
    EXPECT_EQ(rs->GetValueInt(1, &id), GX_OK);
    EXPECT_EQ(id, 2u);
    EXPECT_EQ(rs->FetchNext(), GX_OK);  // the kept statement starts again at the top
  }
  EXPECT_EQ(module->Stats().statementsReused.load(), before + 2);

  // Two open at once: each its own statement and rows.
  GXPtr<IGXResultSet> first = Run(conn.get(), "SELECT id FROM items WHERE id >= 2 ORDER BY id");
  GXPtr<IGXResultSet> second = Run(conn.get(), "SELECT id FROM items WHERE id >= 2 ORDER BY id");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->FetchNext(), GX_OK);
  unsigned long a = 0, b = 0;
  first->GetValueInt(1, &a);
  second->GetValueInt(1, &b);
  // Moving the first result set to id 3 leaves the second on id 2.
  EXPECT_EQ(a, 3u);
  EXPECT_EQ(b, 2u);
  first.reset();
  second.reset();

  // The table changes below a kept statement: the next run has its columns.
  const char* all = "SELECT * FROM items WHERE id = 1";
  unsigned long columns = 0;
  // The result set is a temporary, gone at the end of this line, so its statement is back in the
  // cache when the table changes.
  Run(conn.get(), all)->GetNumColumns(&columns);
  EXPECT_EQ(columns, 5u);
  Run(conn.get(), "ALTER TABLE items ADD COLUMN extra INTEGER");
  Run(conn.get(), all)->GetNumColumns(&columns);
  EXPECT_EQ(columns, 6u);
}

TEST_F(SqliteOdbc, TheStatementCacheKeepsAsManyAsItsSizeAndZeroTurnsItOff) {
  // Seven queries follow for each size. At 16 only the first three are new, which leaves four
  // reuses. At 2 the least recently used text goes first: SELECT 3 pushes out 1, the second SELECT
  // 1 pushes out 2, SELECT 3 is found, and the 2 and 1 that follow have each been pushed out
  // before their turn. That makes one reuse; dropping the oldest entry regardless of use would
  // give two.
  for (const auto& [size, reused] : {std::pair{"0", 0u}, std::pair{"2", 1u}, std::pair{"16", 4u}}) {
    SCOPED_TRACE(size);
    // The size is read from the configuration, so each round starts the module anew; the
    // connection of the round before went out of scope with its loop body.
    Stop();
    Conf conf;
    conf.Library(1, kDriverManager).Line("DAE\\ODBC", std::string("StatementCacheSize = ") + size);
    Start(conf);
    GXPtr<IGXDataConn> conn = Connect();
    const uint32_t before = module->Stats().statementsReused;
    // Three texts, then the first again and the last again: a cache of 2 has
    // let the first go by then.
    for (const char* sql : {"SELECT 1", "SELECT 2", "SELECT 3", "SELECT 1", "SELECT 3", "SELECT 2", "SELECT 1"})
      Run(conn.get(), sql);
    EXPECT_EQ(module->Stats().statementsReused.load() - before, reused);
  }
}

// The database's own message, with the name of the missing table, reaches the caller through the
// connection, and the SQL text goes to the log once.
TEST_F(SqliteOdbc, ARefusedStatementIsReportedAndTheConnectionStaysUsable) {
  StartBoth();
  GXPtr<IGXDataConn> conn = Connect();
  GXPtr<IGXResultSet> rs;
  EXPECT_EQ(conn->ExecuteQuery(0, Query("SELECT * FROM nowhere").get(), nullptr, nullptr, rs.put()), 0x80240011u);
  EXPECT_NE(ErrorMessage(conn.get()).find("nowhere"), std::string::npos) << ErrorMessage(conn.get());
  EXPECT_EQ(Records("SELECT * FROM nowhere"), 1u);
  // Run expects GX_OK, so this shows that the error left the connection fit for the next
  // statement.
  Run(conn.get(), "SELECT 1");
}

// A semicolon in the DSN would start a further attribute of the connection string and could point
// the driver to another database, so both drivers must refuse such a name.
TEST_F(SqliteOdbc, ADataSourceNameWithAttributesOpensNothing) {
  StartBoth();
  const std::string other = Path("other.db");
  for (unsigned long driver : {1ul, 128ul}) {
    GXPtr<IGXDataConn> conn;
    EXPECT_NE(module->CreateConn(0, driver, Props(("books;Database=" + other).c_str()).get(), conn.put()), GX_OK);
  }
  // SQLite by default creates a missing database file when it first uses it, so the absence of the
  // file shows that no driver got that far.
  EXPECT_FALSE(fs::exists(other));
}

TEST_F(SqliteOdbc, PropertiesComeFromTheDriver) {
  StartBoth();
  // Both ways to the driver must give the same full list of 109 properties, not a shorter one for
  // the directly loaded library.
  for (unsigned long driver : {1ul, 128ul}) {
    SCOPED_TRACE(driver);
    GXPtr<IGXDataConn> conn = Connect(driver);
    GXPtr<IGXValList> props;
    ASSERT_EQ(conn->GetConnProps(props.put()), GX_OK);
    EXPECT_EQ(props->GetCount(), 109u);
    const char* text = nullptr;
    for (const char* name : {"conn_db_vendor", "db_prod_name"}) {
      ASSERT_EQ(GXGetValListString(props.get(), name, &text), GX_OK);
      EXPECT_STREQ(text, "SQLite");
    }
    ASSERT_EQ(GXGetValListString(props.get(), "db_prod_version", &text), GX_OK);
    EXPECT_EQ(std::string(text).substr(0, 2), "3.");  // the driver's own SQLite may differ from ours
    ASSERT_EQ(GXGetValListString(props.get(), "quote_id_string", &text), GX_OK);
    EXPECT_STRNE(text, "");
    ASSERT_EQ(GXGetValListString(props.get(), "union_all", &text), GX_OK);
    EXPECT_STREQ(text, "Y");
    // StartBoth passes no setting for this value.
    EXPECT_EQ(GXGetValListInt(props.get(), "cache_free_entries"), 16);
  }
}

}  // namespace
}  // namespace odbctest
