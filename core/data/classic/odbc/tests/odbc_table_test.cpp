// Tables from the catalogue and their row writes on SQLite and PostgreSQL:
// values that look like SQL are stored as given and leave the table intact,
// long values go in pieces, refusals change nothing.
#include <cstring>
#include <functional>

#include "odbc_result_set.h"
#include "odbc_table.h"
#include "odbc_test_support.h"
#include "pg_server.h"

namespace odbctest {
namespace {

// Runs each parameterised test once per database through a real ODBC driver manager. The fixture
// creates an empty table `people`, then takes its description from the catalogue. A write is
// always AllocRow, then setters on `table`, then AddRow or UpdateRow on `ops` with the connection
// passed in, because a catalogue table has none of its own. Results are read back with separate
// SELECTs through Select, Text and Count, so a check sees what the database holds. The last test
// uses a fake driver instead and looks at the calls the driver received.
PgServer& g_pg = PgServer::Get();

// The parameter names the database. Each test gets a fresh connection and a freshly created table,
// so tests may count rows from zero and reuse ids.
class TableOdbc : public OdbcTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    OdbcTest::SetUp();
    // Must be set before Connect and the CREATE TABLE below, since both choose by it.
    sqlite = std::string(GetParam()) == "sqlite";
    if (!sqlite) {
      // A fatal failure here makes GoogleTest skip the test body, though TearDown still runs, so
      // TearDown has to cope with pointers that were never filled.
      ASSERT_TRUE(g_pg.Running());
    }
    WriteSharedDataSources(g_pg.DataSource("pgbooks"));
    Start(Conf().Library(1, kDriverManager));
    conn = Connect();
    ASSERT_TRUE(conn);
    // A table left by an earlier test would make the CREATE below fail.
    Exec("DROP TABLE IF EXISTS people");
    // The fifth column has a different type name on each database, but both have to be reported as
    // a long column: the piece tests depend on that.
    Exec(sqlite ? "CREATE TABLE people (id integer, name varchar(200), score double precision, born timestamp, "
                  "note longvarchar)"
                : "CREATE TABLE people (id integer, name varchar(200), score double precision, born timestamp, "
                  "note text)");
    // Has to follow the CREATE, as the lookup fails for a table that the catalogue does not know.
    ASSERT_EQ(conn->GetTable("people", table.put()), GX_OK) << AllRecords();
    ASSERT_EQ(table->QueryInterface(IID_IGXTableOps, ops.put_void()), GX_OK);
  }
  void TearDown() override {
    // Released here and not left to the fixture's destructor, which would run only after the base
    // class has torn down its part.
    ops.reset();
    table.reset();
    conn.reset();
    OdbcTest::TearDown();
  }
  GXPtr<IGXDataConn> Connect() {
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", sqlite ? "books" : "pgbooks");
    GXSetValListString(props.get(), "USER", "gxtest");
    GXPtr<IGXDataConn> c;
    // A function that returns a value cannot use ASSERT, so a failure is only recorded here and
    // the caller must test the pointer.
    EXPECT_EQ(module->CreateConn(0x1, 1, props.get(), c.put()), GX_OK) << AllRecords();
    return c;
  }
  // The ASSERT ends only this helper. A test that calls it runs on after a failed statement.
  void Exec(const char* sql) {
    GXPtr<IGXResultSet> rs;
    ASSERT_EQ(conn->ExecuteQuery(0, Query(sql).get(), nullptr, nullptr, rs.put()), GX_OK) << sql << AllRecords();
  }
  // Returns an empty pointer when the query fails, so callers check it before use.
  GXPtr<IGXResultSet> Select(const std::string& sql) {
    GXPtr<IGXResultSet> rs;
    EXPECT_EQ(conn->ExecuteQuery(0, Query(sql.c_str()).get(), nullptr, nullptr, rs.put()), GX_OK) << sql;
    return rs;
  }
  // One text value of the first row, long or not.
  std::string Text(const std::string& sql) {
    GXPtr<IGXResultSet> rs = Select(sql);
    // Stands for a failed query, not for an empty result. It differs from the texts the tests
    // expect, so the comparison fails as well.
    if (!rs) return "<no rows>";
    GXPtr<IGXColumn> column;
    rs->GetColumnByOrd(1, column.put());
    std::string text;
    // IsLong is not on the interface, hence the cast to the concrete class. Long columns are read
    // in pieces, others in one call.
    if (static_cast<GXDSODBCColumn*>(column.get())->IsLong()) {
      // The limit keeps a faulty read from looping forever, and caps the text at 100 * 4096 =
      // 409600 bytes. The megabyte test therefore has its own read loop.
      for (int i = 0; i < 100; ++i) {
        GXPtr<IGXBuffer> piece;
        unsigned long n = 0;
        if (rs->GetValuePieceByOrd(1, piece.put(), 4096, &n) != GX_OK || n == 0) break;
        text.append(reinterpret_cast<char*>(piece->GetAddress()), n);
      }
    } else {
      // Starts empty, so a failed read gives "". Values that are not long must fit in 512 bytes
      // with their terminator.
      char buffer[512] = "";
      rs->GetValueString(1, buffer, sizeof buffer);
      text = buffer;
    }
    return text;
  }
  // The condition is appended directly after the table name, so it must begin with a space, as in
  // " WHERE id = 2". A failed query gives 0, but Select has then already recorded a failure.
  unsigned long Count(const char* where = "") {
    GXPtr<IGXResultSet> rs = Select(std::string("SELECT count(*) FROM people") + where);
    unsigned long n = 0;
    if (rs) rs->GetValueInt(1, &n);
    return n;
  }
  // Gives access to LastStatement, which the interface lacks. Not to be called once a test has
  // reset `table`.
  GXDSODBCTable* Table() { return static_cast<GXDSODBCTable*>(table.get()); }

  bool sqlite = false;
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXTable> table;
  // Does not keep the table alive: after the table's last reference goes, its calls are refused.
  GXPtr<IGXTableOps> ops;
};

TEST_P(TableOdbc, TheCatalogueDescribesTheTable) {
  unsigned long count = 0, type = 0, ordinal = 0;
  ASSERT_EQ(table->GetNumColumns(&count), GX_OK);
  EXPECT_EQ(count, 5u);
  EXPECT_EQ(table->GetType(&type), GX_OK);
  EXPECT_EQ(type, 1u);
  // Column names match without regard to case, and ordinals count from 1.
  EXPECT_EQ(table->GetColumnOrdinal("NaMe", &ordinal), GX_OK);
  EXPECT_EQ(ordinal, 2u);
  const struct {
    unsigned long ordinal;
    unsigned long type;
  } columns[] = {{1, GXDT_INT}, {2, GXDT_TEXT}, {3, GXDT_DOUBLE}, {4, GXDT_DATETIME}, {5, GXDT_TEXT}};
  // Columns 2 and 5 share one type code although only the second of them is long. IsLong is what
  // tells them apart, so it is checked separately below.
  for (const auto& c : columns) {
    GXPtr<IGXColumn> column;
    ASSERT_EQ(table->GetColumnByOrd(c.ordinal, column.put()), GX_OK);
    unsigned long t = 0;
    column->GetType(&t);
    EXPECT_EQ(t, c.type) << c.ordinal;
  }
  GXPtr<IGXColumn> note;
  ASSERT_EQ(table->GetColumn("note", note.put()), GX_OK);
  EXPECT_TRUE(static_cast<GXDSODBCColumn*>(note.get())->IsLong());

  // A caller's column keeps its table.
  IGXTable* raw = table.get();
  // With the fixture's pointers gone, `note` has to hold the table by itself. Otherwise the table
  // would be destroyed here and GetTable could not hand back the same object.
  table.reset();
  ops.reset();
  GXPtr<IGXTable> back;
  ASSERT_EQ(note->GetTable(back.put()), GX_OK);
  EXPECT_EQ(back.get(), raw);
  char name[32] = "";
  EXPECT_EQ(back->GetName(name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "people");

  GXPtr<IGXTable> none;
  // An unknown table is an error that leaves the output pointer empty, not a description without
  // columns.
  EXPECT_EQ(conn->GetTable("no_such_table", none.put()), 0x80240011u);
  EXPECT_FALSE(none);
}

// Values that would change a statement rendered as text are stored as given.
TEST_P(TableOdbc, HostileValuesAreStoredAsGiven) {
  // Each value would end or alter a quoted literal in its own way: a lone quote, a second
  // statement, an added condition, comments, and the other quoting signs, including PostgreSQL's
  // dollar quotes.
  const char* values[] = {"O'Brien", "'); DROP TABLE people; --", "a;b' OR '1'='1", "/* c */ -- d", "\\' \" ` $$x$$"};
  unsigned long id = 0;
  for (const char* value : values) {
    // A write uses up the row, so each one needs a new AllocRow.
    ASSERT_EQ(table->AllocRow(), GX_OK);
    ASSERT_EQ(table->SetValueInt(1, ++id), GX_OK);
    ASSERT_EQ(table->SetValueString(2, value), GX_OK);
    // The same value goes into the short and the long column, because the two are written and read
    // back differently.
    ASSERT_EQ(table->SetValueString(5, value), GX_OK);
    ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK) << value << AllRecords();
  }
  EXPECT_EQ(Count(), 5u);
  for (unsigned long i = 1; i <= id; ++i) {
    EXPECT_EQ(Text("SELECT name FROM people WHERE id = " + std::to_string(i)), values[i - 1]);
    EXPECT_EQ(Text("SELECT note FROM people WHERE id = " + std::to_string(i)), values[i - 1]);
  }

  // Update: the set values are bound too; the condition is the caller's SQL.
  ASSERT_EQ(table->AllocRow(), GX_OK);
  ASSERT_EQ(table->SetValueString(2, "x' WHERE 1=1; --"), GX_OK);
  // A null pointer means SQL NULL. It goes into the statement as the word NULL and takes no
  // parameter, as LastStatement shows below.
  ASSERT_EQ(table->SetValByOrd(5, nullptr, 0), GX_OK);
  ASSERT_EQ(ops->UpdateRow(0, "id = 2", nullptr, conn.get()), GX_OK) << AllRecords();
  EXPECT_EQ(Text("SELECT name FROM people WHERE id = 2"), "x' WHERE 1=1; --");
  EXPECT_EQ(Count(" WHERE id = 2 AND note IS NULL"), 1u);
  // Had the new name been pasted in as text, its quote would have ended the literal and WHERE 1=1
  // would have renamed this row too.
  EXPECT_EQ(Text("SELECT name FROM people WHERE id = 1"), "O'Brien");
  EXPECT_EQ(Table()->LastStatement(), "UPDATE people SET name=?, note=NULL WHERE id = 2");

  ASSERT_EQ(ops->DeleteRow(0, "id = 1", nullptr, conn.get()), GX_OK);
  EXPECT_EQ(Count(), 4u);
  // A null condition is refused, while the empty string below means every row. Mixing up the two
  // would empty the table.
  EXPECT_EQ(ops->DeleteRow(0, nullptr, nullptr, conn.get()), 0x80240011u);  // runs nothing
  EXPECT_EQ(Count(), 4u);
  ASSERT_EQ(ops->DeleteRow(0, "", nullptr, conn.get()), GX_OK);
  EXPECT_EQ(Count(), 0u);
}

TEST_P(TableOdbc, TypedSettersStoreWhatTheColumnTakes) {
  ASSERT_EQ(table->AllocRow(), GX_OK);
  EXPECT_EQ(table->SetValueDouble(1, 2.9), GX_OK);  // INTEGER: toward zero
  EXPECT_EQ(table->SetValueInt(3, 7), GX_OK);       // DOUBLE: as a double
  EXPECT_EQ(table->SetValueDateString(4, "2024-03-05 06:07:08"), GX_OK) << AllRecords();
  EXPECT_EQ(table->SetValByOrd(2, "", 0), GX_OK);  // empty, not NULL
  ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK) << AllRecords();
  // 2.9 is cut to 2, not rounded to 3.
  EXPECT_EQ(Text("SELECT id FROM people"), "2");
  EXPECT_EQ(Text("SELECT CAST(score AS integer) FROM people"), "7");
  // SQLite compares the value as text, so the trailing % allows for a fraction after the seconds.
  EXPECT_EQ(Text(sqlite ? "SELECT count(*) FROM people WHERE born LIKE '2024-03-05 06:07:08%'"
                        : "SELECT count(*) FROM people WHERE born = TIMESTAMP '2024-03-05 06:07:08'"),
            "1");
  EXPECT_EQ(Text("SELECT count(*) FROM people WHERE name = ''"), "1");
  EXPECT_EQ(Text("SELECT count(*) FROM people WHERE note IS NULL"), "1");  // never set: not written
  // The columns stand in table order, although the setters ran in the order 1, 3, 4, 2.
  EXPECT_EQ(Table()->LastStatement(), "INSERT INTO people (id, name, score, born) VALUES (?, ?, ?, ?)");
}

// A date goes to the database and back whole: years up to 9999, and the
// milliseconds as they were (5 stays 5, never 500).
TEST_P(TableOdbc, DatesKeepTheirYearAndMilliseconds) {
  // One text as written, with three views of the result: the database's own text, the broken-down
  // fields, and the formatted string, which has no milliseconds.
  struct Case {
    const char* written;
    const char* stored;  // how the database's own text of the value begins
    tagGXDATETIME read;
    const char* dateString;
  };
  // Digits after the point count by position: .005 is 5 ms, .050 is 50 ms and .5 is 500 ms. In the
  // free form the weekday and zone do not shift the result: the PST entry keeps 23:59:58, and 5
  // January 1999 was not a Sunday.
  const Case cases[] = {
      {"{ts '2024-03-05 06:07:08.005'}", "2024-03-05 06:07:08.005", {2024, 3, 5, 6, 7, 8, 5, 0},
       "Mar 05 2024 06:07:08"},
      {"{ts '9999-12-31 23:59:59.999'}", "9999-12-31 23:59:59.999", {9999, 12, 31, 23, 59, 59, 999, 0},
       "Dec 31 9999 23:59:59"},
      {"2024-03-05 06:07:08.050", "2024-03-05 06:07:08.05", {2024, 3, 5, 6, 7, 8, 50, 0}, "Mar 05 2024 06:07:08"},
      {"0001-01-01 00:00:01", "0001-01-01 00:00:01", {1, 1, 1, 0, 0, 1, 0, 0}, "Jan 01 0001 00:00:01"},
      // A fraction is a fraction of a second; blanks in runs; an ISO "T"; names in any case.
      {"{ts '2024-01-01 10:00:00.5'}", "2024-01-01 10:00:00.5", {2024, 1, 1, 10, 0, 0, 500, 0},
       "Jan 01 2024 10:00:00"},
      {"Sun Jan  5 23:59:58 PST 1999", "1999-01-05 23:59:58", {1999, 1, 5, 23, 59, 58, 0, 0}, "Jan 05 1999 23:59:58"},
      {"2024-01-01T10:20:30", "2024-01-01 10:20:30", {2024, 1, 1, 10, 20, 30, 0, 0}, "Jan 01 2024 10:20:30"},
      {" mon feb 2 01:02:03 2004", "2004-02-02 01:02:03", {2004, 2, 2, 1, 2, 3, 0, 0}, "Feb 02 2004 01:02:03"},
  };
  unsigned long id = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    ASSERT_EQ(table->AllocRow(), GX_OK);
    ASSERT_EQ(table->SetValueInt(1, ++id), GX_OK);
    ASSERT_EQ(table->SetValueDateString(4, c.written), GX_OK) << AllRecords();
    ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK) << AllRecords();
    const std::string where = " FROM people WHERE id = " + std::to_string(id);
    // Makes the database itself turn the value into text, so the driver's date conversion plays no
    // part in this check.
    const std::string stored = Text((sqlite ? "SELECT '' || born" : "SELECT CAST(born AS varchar)") + where);
    // Position 0 means a prefix match. It accepts both ".05" and ".050", since databases differ in
    // printing trailing zeros.
    EXPECT_EQ(stored.rfind(c.stored, 0), 0u) << stored;
    GXPtr<IGXResultSet> rs = Select("SELECT born" + where);
    ASSERT_TRUE(rs);
    tagGXDATETIME d{};
    ASSERT_EQ(static_cast<GXDSODBCResultSet*>(rs.get())->GetValueDateTime(1, &d), GX_OK);
    const tagGXDATETIME& e = c.read;
    EXPECT_EQ((std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond}),
              (std::vector<int>{e.year, e.month, e.day, e.hour, e.minute, e.second, e.millisecond}));
    char text[64] = "";
    EXPECT_EQ(rs->GetValueDateString(1, text, sizeof text), GX_OK);
    EXPECT_STREQ(text, c.dateString);
  }
}

TEST_P(TableOdbc, ALongValueGoesInPieces) {
  ASSERT_EQ(table->AllocRow(), GX_OK);
  ASSERT_EQ(table->SetValueInt(1, 1), GX_OK);
  // The first part ends in a quote and the second goes on with SQL, so the dangerous text only
  // forms where the two join. Together they make 5001 + 23 + 7000 = 12024 bytes.
  const std::string parts[] = {std::string(5000, 'a') + "'", "; DROP TABLE people; --", std::string(7000, 'c')};
  for (const std::string& part : parts)
    ASSERT_EQ(table->SetValueTextPiece(5, part.c_str(), 0, static_cast<unsigned long>(part.size())), GX_OK);
  ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK) << AllRecords();
  EXPECT_EQ(Text("SELECT note FROM people WHERE id = 1"), parts[0] + parts[1] + parts[2]);

  // The pieces went with that write: the next row starts without them.
  ASSERT_EQ(table->AllocRow(), GX_OK);
  ASSERT_EQ(table->SetValueInt(1, 2), GX_OK);
  ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK);
  EXPECT_EQ(Count(" WHERE id = 2 AND note IS NULL"), 1u);
}

TEST_P(TableOdbc, EveryMixOfWholeValuesAndPiecesStoresEveryByte) {
  // `whole` and `piece` together are 300000 + 748576 = 1048576 bytes, exactly one megabyte (1 <<
  // 20). The different letters show which part is missing or misplaced.
  const std::string whole(300000, 'w'), piece(748576, 'p'), other(1000, 'o');
  // A whole value replaces whatever the row held for the column, pieces included. A piece is
  // appended to it, even after a whole value.
  auto setText = [&](const std::string& t) {
    return table->SetValueText(5, t.c_str(), 0, static_cast<unsigned long>(t.size()));
  };
  auto addPiece = [&](const std::string& t) {
    return table->SetValueTextPiece(5, t.c_str(), 0, static_cast<unsigned long>(t.size()));
  };
  struct Case {
    const char* name;
    // Returns void because ASSERT needs that. A failure inside ends only the lambda, and the loop
    // goes on to AddRow.
    std::function<void()> fill;
    std::string stored;
  } cases[] = {
      {"whole, then a piece", [&] { ASSERT_EQ(setText(whole), GX_OK); ASSERT_EQ(addPiece(piece), GX_OK); },
       whole + piece},
      {"pieces, then a whole value", [&] { ASSERT_EQ(addPiece(piece), GX_OK); ASSERT_EQ(setText(other), GX_OK); },
       other},
      {"whole, whole, piece", [&] {
         // The next call discards these 1000 bytes, so 300000 + 1000 = 301000 are stored.
         ASSERT_EQ(setText(other), GX_OK);
         ASSERT_EQ(setText(whole), GX_OK);
         ASSERT_EQ(addPiece(other), GX_OK);
       },
       whole + other},
      {"a whole megabyte", [&] { ASSERT_EQ(setText(whole + piece), GX_OK); }, whole + piece},
  };
  unsigned long id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(table->AllocRow(), GX_OK);
    ASSERT_EQ(table->SetValueInt(1, ++id), GX_OK);
    // Fills the row allocated just above, so it must run between AllocRow and AddRow.
    c.fill();
    ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK) << AllRecords();
    GXPtr<IGXResultSet> rs = Select("SELECT note FROM people WHERE id = " + std::to_string(id));
    ASSERT_TRUE(rs);
    std::string stored;
    // n starts at 1 only to enter the loop. The end of the value is a successful read of length 0,
    // not an error code.
    for (unsigned long n = 1; n != 0;) {
      GXPtr<IGXBuffer> part;
      ASSERT_EQ(rs->GetValuePieceByOrd(1, part.put(), 1 << 16, &n), GX_OK);
      stored.append(reinterpret_cast<char*>(part->GetAddress()), n);
    }
    EXPECT_EQ(stored.size(), c.stored.size());
    // Compared as a bool so that a mismatch does not print up to a megabyte. The sizes above give
    // the first hint.
    EXPECT_TRUE(stored == c.stored);
  }
}

TEST_P(TableOdbc, ALongColumnTellsANullFromAnEmptyText) {
  Exec("INSERT INTO people (id, note) VALUES (1, NULL)");
  Exec("INSERT INTO people (id, note) VALUES (2, '')");
  Exec("INSERT INTO people (id, note) VALUES (3, 'text')");
  GXPtr<IGXResultSet> rs = Select("SELECT id, note FROM people ORDER BY id");
  ASSERT_TRUE(rs);
  const char expected[] = {1, 0, 0};
  for (int row = 0; row < 3; ++row) {
    SCOPED_TRACE(row);
    // 9 is neither answer, so a call that succeeds without writing its output is caught. The 99
    // below does the same for the length.
    char isNull = 9;
    EXPECT_EQ(rs->WasNull(2, &isNull), GX_OK);
    EXPECT_EQ(isNull, expected[row]);
    // Asking first reads no data: the value is still there whole.
    GXPtr<IGXBuffer> piece;
    unsigned long n = 99;
    EXPECT_EQ(rs->GetValuePieceByOrd(2, piece.put(), 100, &n), GX_OK);
    // NULL and empty text both read as length 0, so only WasNull can tell them apart.
    EXPECT_EQ(n, row == 2 ? 4u : 0u);
    EXPECT_EQ(rs->WasNull(2, &isNull), GX_OK);
    EXPECT_EQ(isNull, expected[row]);
    // The result set already stands on its first row, so three rows take two fetches.
    if (row < 2) {
      EXPECT_EQ(rs->FetchNext(), GX_OK);
    }
  }
  // Read before asking: the piece's indicator answers.
  rs = Select("SELECT note FROM people WHERE id = 1");
  GXPtr<IGXBuffer> piece;
  unsigned long n = 0;
  EXPECT_EQ(rs->GetValuePieceByOrd(1, piece.put(), 100, &n), GX_OK);
  // Starts as "not null", so the 1 expected below must come from the call.
  char isNull = 0;
  EXPECT_EQ(rs->WasNull(1, &isNull), GX_OK);
  EXPECT_EQ(isNull, 1);
}

TEST_P(TableOdbc, RefusalsChangeNothing) {
  ASSERT_EQ(table->AllocRow(), GX_OK);
  ASSERT_EQ(table->SetValueInt(1, 1), GX_OK);
  ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK);

  // No row: a second AddRow without AllocRow.
  EXPECT_EQ(ops->AddRow(0, nullptr, conn.get()), 0x80240011u);
  EXPECT_EQ(Records("insert without an allocated row"), 1u);
  // The refusal must not allocate a row by itself: the UpdateRow below still finds none.
  EXPECT_EQ(table->SetValueInt(1, 5), 0x80240011u);
  EXPECT_EQ(Records("value set without an allocated row"), 1u);
  EXPECT_EQ(ops->UpdateRow(0, "id = 1", nullptr, conn.get()), 0x80240011u);
  EXPECT_EQ(Records("update without an allocated row"), 1u);

  ASSERT_EQ(table->AllocRow(), GX_OK);
  // The setters run while this array is being built, top to bottom and on the same allocated row.
  // The loop afterwards only compares the codes.
  const struct {
    const char* what;
    HRESULT got;
    HRESULT want;
  } cases[] = {
      {"unknown column", table->SetVal("nope", "1", 1), 0x80240011},
      {"ordinal 0", table->SetValByOrd(0, "1", 1), 0x80240011},
      {"ordinal past the end", table->SetValByOrd(6, "1", 1), 0x80240011},
      {"text into an integer", table->SetValueString(1, "12"), GXE_NOTAVAILABLE},
      {"piece for a column that is not long", table->SetValueTextPiece(2, "x", 0, 1), GXE_NOTAVAILABLE},
      {"date that does not parse", table->SetValueDateString(4, "1999-12"), GXE_NOTAVAILABLE},
      {"date out of range", table->SetValueDateString(4, "2000-13-45"), GXE_NOTAVAILABLE},
      {"free form without its time", table->SetValueDateString(4, "Sun Jan 31 1999"), GXE_NOTAVAILABLE},
      {"binary into text", table->SetValueBinary(2, reinterpret_cast<const unsigned char*>("x"), 0, 1), GXE_NOTAVAILABLE},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(Records("which is not long"), 1u);
  EXPECT_EQ(Records("date text cannot be parsed: 1999-12"), 1u);
  // Nothing set: no statement.
  EXPECT_EQ(ops->AddRow(0, nullptr, conn.get()), 0x80240011u);
  EXPECT_EQ(Records("no column of the row is set"), 1u);
  EXPECT_EQ(Count(), 1u);

  // A table from the catalogue has no connection of its own.
  ASSERT_EQ(table->AllocRow(), GX_OK);
  ASSERT_EQ(table->SetValueInt(1, 2), GX_OK);
  // This AddRow takes no connection, unlike the one on `ops`, and fails with a code of its own.
  // Column 1 is set, so the missing connection is the only obstacle.
  EXPECT_EQ(table->AddRow(0, nullptr), 0x8024000Du);
  GXPtr<IGXDataConn> own;
  EXPECT_EQ(table->GetDataConn(own.put()), 0x80240011u);
  EXPECT_EQ(Count(), 1u);
}

// Names reach the statement only when they are identifiers.
TEST_P(TableOdbc, NamesThatAreNoIdentifiersAreRefused) {
  // A quoted name is refused as well, although SQL would accept it.
  const char* names[] = {"people; DROP TABLE people", "people --", "people)", "\"people\""};
  for (const char* name : names) {
    // Built by hand because the catalogue could not supply a table with such a name.
    auto t = GXPtr<GXDSODBCTable>::Adopt(new GXDSODBCTable(nullptr, module.get(), true, 0));
    t->AddColumn("id", SQL_INTEGER, 4, 10, 0, 1, 1);
    t->SetTableName(name);
    GXPtr<IGXTableOps> o;
    ASSERT_EQ(t->QueryInterface(IID_IGXTableOps, o.put_void()), GX_OK);
    ASSERT_EQ(t->AllocRow(), GX_OK);
    ASSERT_EQ(t->SetValueInt(1, 9), GX_OK);
    EXPECT_EQ(o->AddRow(0, nullptr, conn.get()), 0x80240011u) << name;
    // Deleting is checked too, because it puts the table name into a statement without using the
    // row. The empty condition would otherwise delete every row.
    EXPECT_EQ(o->DeleteRow(0, "", nullptr, conn.get()), 0x80240011u) << name;
  }
  auto t = GXPtr<GXDSODBCTable>::Adopt(new GXDSODBCTable(nullptr, module.get(), true, 0));
  // Here the table name is good and only the column name is bad, so column names have to be
  // checked on their own.
  t->AddColumn("id) VALUES (1); DROP TABLE people; --", SQL_INTEGER, 4, 10, 0, 1, 1);
  t->SetTableName("people");
  ASSERT_EQ(t->AllocRow(), GX_OK);
  ASSERT_EQ(t->SetValueInt(1, 9), GX_OK);
  GXPtr<IGXTableOps> o;
  ASSERT_EQ(t->QueryInterface(IID_IGXTableOps, o.put_void()), GX_OK);
  EXPECT_EQ(o->AddRow(0, nullptr, conn.get()), 0x80240011u);
  EXPECT_EQ(Count(), 0u);
  // Each of the 4 table names is refused twice, by AddRow and DeleteRow, and the column name once:
  // 2 * 4 + 1 = 9 records.
  EXPECT_EQ(Records("cannot stand in a statement"), 2 * std::size(names) + 1) << AllRecords();

  // Once the table is gone its operations object refuses.
  t.reset();
  EXPECT_EQ(o->DeleteRow(0, "", nullptr, conn.get()), 0x8024000Du);
}

// What the driver is told: a long value announced once with the sum of its
// pieces and sent in as many SQLPutData calls as there are pieces.
TEST_F(OdbcTest, ALongValueIsAnnouncedOnceAndSentPieceByPiece) {
  // Built on the plain base fixture, so it runs once, without a real database. The fake driver
  // takes the place of the driver manager.
  Start(Conf().Library(1, GX_FAKE_ODBC, "FAKE"));
  Fake fake(GX_FAKE_ODBC);
  fake.Script("bindparameter.rc", "0");
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "books");
  GXPtr<IGXDataConn> conn;
  ASSERT_EQ(module->CreateConn(0x1, 1, props.get(), conn.put()), GX_OK) << AllRecords();
  auto table = GXPtr<GXDSODBCTable>::Adopt(new GXDSODBCTable(nullptr, module.get(), true, 0));
  table->AddColumn("id", SQL_INTEGER, 4, 10, 0, 1, 1);
  table->AddColumn("note", SQL_LONGVARCHAR, 65535, 65535, 0, 1, 2);
  table->SetTableName("notes");
  GXPtr<IGXTableOps> ops;
  ASSERT_EQ(table->QueryInterface(IID_IGXTableOps, ops.put_void()), GX_OK);
  ASSERT_EQ(table->AllocRow(), GX_OK);
  ASSERT_EQ(table->SetValueInt(1, 1), GX_OK);
  for (const char* piece : {"first piece ", "'; --", "third"})
    ASSERT_EQ(table->SetValueTextPiece(2, piece, 0, static_cast<unsigned long>(std::strlen(piece))), GX_OK);
  ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK) << AllRecords();
  EXPECT_EQ(fake.Get("last.prepared"), "INSERT INTO notes (id, note) VALUES (?, ?)");
  // The announced length is the sum of the pieces: 12 + 5 + 5 = 22.
  EXPECT_EQ(fake.Get("bind.2.atexec"), "22");
  // Joining the pieces before sending would store the same text but make a single call here.
  EXPECT_EQ(fake.Count("SQLPutData"), 3);
  EXPECT_EQ(fake.Get("putdata.lengths"), "12,5,5,");

  // The pieces went with the write.
  fake.Script("putdata.lengths", "");
  ASSERT_EQ(table->AllocRow(), GX_OK);
  ASSERT_EQ(table->SetValueString(2, "whole"), GX_OK);
  ASSERT_EQ(ops->AddRow(0, nullptr, conn.get()), GX_OK);
  // A whole value for a long column takes the same route, as one piece of 5 bytes. Pieces left
  // over from the first write would show up as further lengths.
  EXPECT_EQ(fake.Get("putdata.lengths"), "5,");
}

// SetUp compares only with "sqlite", so any other value added here would run against PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Databases, TableOdbc, ::testing::Values("sqlite", "postgres"));

}  // namespace
}  // namespace odbctest
