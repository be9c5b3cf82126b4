// Row changes of an updatable result set over the scripted fake library:
// the statements made (every value a parameter, the cursor name quoted),
// the dates each DBMS kind keeps, streams as data at execution, and the
// refusals that run nothing.
#include "fake_fixture.h"

namespace odbctest {
namespace {

class Odbc2Updates : public Odbc2Statements {
 protected:
  void StartUpdatable(const char* dbms) {
    StartFake("SQLite");
    Connect(dbms, std::string("upd") + std::to_string(source++));
    fake->Script("setstmtoption.rc", "0");
    fake->Script("bindparameter.rc", "0");
    fake->Script("cursorname", "SQL_CUR\"1");
  }
  GXPtr<IGXDBResultSet> Updatable(const std::vector<std::pair<std::string, int>>& columns,
                                  const char* sql = "SELECT x FROM t") {
    statement = Statement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_UPDATABLE);
    return statement ? Result(statement.get(), columns, sql) : GXPtr<IGXDBResultSet>();
  }
  long Ran() const { return fake->Count("SQLExecDirect"); }
  int source = 0;
  GXPtr<IGXDBStatement> statement;
};

// Dates, times and timestamps go as ODBC structures (the year counted from
// 1900, the month from 0, fields wrapped into range), each into the column
// kinds that take it, with the fraction the DBMS kind keeps.
TEST_F(Odbc2Updates, DatesBindAsStructuresWithTheFractionTheDbmsKeeps) {
  enum Op { kDate, kTime, kTimestamp };
  struct Case {
    const char* dbms;
    int columnType;
    Op op;
    const char* bound;  // null: refused with the message naming `refusal`
    const char* refusal = nullptr;
  };
  const Case cases[] = {
      {"Oracle", SQL_DATE, kDate, "1999-12-31"},
      {"SQLite", SQL_TIMESTAMP, kDate, "1999-12-31 00:00:00.000000000"},
      {"SQLite", SQL_TIMESTAMP, kTimestamp, "2026-01-02 03:04:05.123456000"},
      {"Microsoft SQL Server", SQL_TIMESTAMP, kTimestamp, "2026-01-02 03:04:05.123000000"},
      {"Oracle", SQL_TIMESTAMP, kTimestamp, "2026-01-02 03:04:05.000000000"},
      {"Informix Dynamic Server", SQL_TIMESTAMP, kTimestamp, "2026-01-02 03:04:05.000000000"},
      {"SQLite", SQL_DATE, kTimestamp, "2026-01-02"},
      {"SQLite", SQL_TIME, kTime, "01:01:07"},
      {"SQLite", SQL_TIMESTAMP, kTime, "01:01:07"},
      {"SQLite", SQL_INTEGER, kDate, nullptr, "Date value"},
      {"SQLite", SQL_DATE, kTime, nullptr, "Time value"},
      {"SQLite", SQL_VARCHAR, kTimestamp, nullptr, "Timestamp value"},
  };
  StartUpdatable("SQLite");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.dbms) + " " + std::to_string(c.columnType) + " op " + std::to_string(c.op));
    Connect(c.dbms, "date" + std::to_string(source++));
    GXPtr<IGXDBResultSet> rs = Updatable({{"k", SQL_INTEGER}, {"c", c.columnType}});
    ASSERT_TRUE(rs);
    tagGXDate date{99, 11, 31};
    tagGXTime time{25, 61, 7};
    tagGXTimestamp stamp{126, 0, 2, 3, 4, 5, 123456789};
    const HRESULT hr = c.op == kDate   ? rs->UpdateDate(2, &date)
                       : c.op == kTime ? rs->UpdateTime(2, &time)
                                       : rs->UpdateTimestamp(2, &stamp);
    const long before = Ran();
    unsigned long need = 7;
    if (!c.bound) {
      EXPECT_EQ(hr, GXE_NOTAVAILABLE);
      EXPECT_NE(AllRecords().find(c.refusal), std::string::npos) << AllRecords();
      ASSERT_EQ(rs->InsertRow(&need), GX_OK);  // nothing set: nothing run
      EXPECT_EQ(Ran(), before);
      continue;
    }
    ASSERT_EQ(hr, GX_OK) << AllRecords();
    ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllRecords();
    EXPECT_EQ(need, 0u);
    EXPECT_EQ(fake->Get("last.sql"), "INSERT INTO T (c) VALUES (?)");
    EXPECT_EQ(fake->Get("bind.1.when"), c.bound);
  }
  tagGXDate* none = nullptr;
  GXPtr<IGXDBResultSet> rs = Updatable({{"d", SQL_DATE}});
  EXPECT_EQ(rs->UpdateDate(1, none), GXE_POINTER);
}

// The generated statements: values as markers (a text with a quote, a
// semicolon and a comment kept whole as a parameter), the cursor name
// quoted with its quote doubled, nothing run without a value, a cursor
// name, one table or names that can stand in SQL.
TEST_F(Odbc2Updates, StatementsBindEveryValueAndNameTheCursorQuoted) {
  StartUpdatable("SQLite");
  GXPtr<IGXDBResultSet> rs = Updatable({{"k", SQL_BIGINT}, {"v", SQL_VARCHAR}, {"n", SQL_LONGVARCHAR}});
  ASSERT_TRUE(rs);
  unsigned long need = 0;
  long before = Ran();
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK);
  EXPECT_EQ(Ran(), before);
  ASSERT_EQ(rs->UpdateLong(1, 5000000000L), GX_OK);
  ASSERT_EQ(rs->UpdateString(2, "it's; -- done"), GX_OK);
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK) << AllRecords();
  EXPECT_EQ(fake->Get("last.sql"), "UPDATE T SET k=?,v=? WHERE CURRENT OF \"SQL_CUR\"\"1\"");
  EXPECT_EQ(fake->Get("bind.1.types").substr(0, 3), "-25");  // SQL_C_SBIGINT: the whole long
  EXPECT_EQ(fake->Get("bind.2.text"), "it's; -- done");
  // The values stay until cancelled; a null goes as a null parameter.
  ASSERT_EQ(rs->UpdateNull(1), GX_OK);
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllRecords();
  EXPECT_EQ(fake->Get("last.sql"), "INSERT INTO T (k,v) VALUES (?,?)");
  EXPECT_EQ(fake->Get("bind.1.types"), "1,-5,10,0,1,-1");
  ASSERT_EQ(rs->DeleteRow(), GX_OK) << AllRecords();
  EXPECT_EQ(fake->Get("last.sql"), "DELETE FROM T WHERE CURRENT OF \"SQL_CUR\"\"1\"");
  ASSERT_EQ(rs->CancelRowUpdates(), GX_OK);
  before = Ran();
  ASSERT_EQ(rs->InsertRow(&need), GX_OK);
  EXPECT_EQ(Ran(), before);

  // Without a cursor name no positioned change runs.
  fake->Script("cursorname", "");
  ASSERT_EQ(rs->UpdateString(2, "x"), GX_OK);
  EXPECT_EQ(rs->UpdateRow(&need), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->DeleteRow(), GXE_NOTAVAILABLE);
  EXPECT_EQ(Ran(), before);
  EXPECT_EQ(Records(0x801B013C), 2u) << AllRecords();
  fake->Script("cursorname", "C");

  // A column whose name is no identifier, and a query of two tables.
  rs = Updatable({{"k", SQL_INTEGER}, {"k+1", SQL_INTEGER}});
  before = Ran();
  ASSERT_EQ(rs->UpdateInt(1, 1), GX_OK);
  ASSERT_EQ(rs->UpdateInt(2, 2), GX_OK);
  EXPECT_EQ(rs->InsertRow(&need), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->UpdateRow(&need), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(0x801B013A, "k+1"), 2u) << AllRecords();
  EXPECT_EQ(Ran(), before);
  rs = Updatable({{"k", SQL_INTEGER}}, "SELECT a.k FROM t a, u b");
  before = Ran();
  ASSERT_EQ(rs->UpdateInt(1, 1), GX_OK);
  EXPECT_EQ(rs->InsertRow(&need), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->UpdateRow(&need), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->DeleteRow(), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(0x801B013B), 3u) << AllRecords();
  EXPECT_EQ(Ran(), before);

  // A read-only result set changes nothing.
  statement = Statement();
  rs = Result(statement.get(), {{"k", SQL_INTEGER}});
  EXPECT_EQ(rs->UpdateInt(1, 1), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->InsertRow(&need), GXE_NOTAVAILABLE);
}

// A stream goes as data at execution: the change reports data to follow,
// GetBlobColumn names the column, the pieces are fed up to the stream's
// length, and GetBlobColumn gives 0 once all was sent. Streams only into
// long columns.
TEST_F(Odbc2Updates, StreamsGoAsDataAtExecutionIntoLongColumns) {
  StartUpdatable("SQLite");
  GXPtr<IGXDBResultSet> rs =
      Updatable({{"k", SQL_INTEGER}, {"v", SQL_VARCHAR}, {"n", SQL_LONGVARCHAR}, {"b", SQL_LONGVARBINARY}});
  ASSERT_TRUE(rs);
  EXPECT_EQ(rs->UpdateAsciiStream(2, 10), GXE_NOTAVAILABLE);
  EXPECT_EQ(rs->UpdateBinaryStream(3, 10), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(0x801B00D2, "updateAsciiStream"), 1u);
  EXPECT_EQ(Records(0x801B00D2, "updateBinaryStream"), 1u);
  ASSERT_EQ(rs->UpdateInt(1, 4), GX_OK);
  ASSERT_EQ(rs->UpdateAsciiStream(3, 10), GX_OK);
  unsigned long need = 0;
  ASSERT_EQ(rs->UpdateRow(&need), GX_OK) << AllRecords();
  EXPECT_EQ(need, 1u);
  EXPECT_EQ(fake->Get("last.sql"), "UPDATE T SET k=?,n=? WHERE CURRENT OF \"SQL_CUR\"\"1\"");
  EXPECT_EQ(fake->Get("bind.2.atexec"), "10");
  unsigned long column = 0;
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK);
  EXPECT_EQ(column, 3u);
  const unsigned char piece[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  fake->Script("putdata.lengths", "");
  ASSERT_EQ(rs->UpdateBlobPiece(piece, 6), GX_OK);
  EXPECT_EQ(rs->UpdateBlobPiece(piece, 5), GXE_NOTAVAILABLE);  // past the 10 bytes
  EXPECT_EQ(Records(0x801B0139), 1u);
  ASSERT_EQ(rs->UpdateBlobPiece(piece, -1), GX_OK);
  ASSERT_EQ(rs->UpdateBlobPiece(piece, 4), GX_OK);
  EXPECT_EQ(fake->Get("putdata.lengths"), "6,4,");
  ASSERT_EQ(rs->GetBlobColumn(&column), GX_OK);
  EXPECT_EQ(column, 0u);
  EXPECT_EQ(rs->UpdateBlobPiece(piece, 1), GXE_NOTAVAILABLE);  // nothing wanted any more
  EXPECT_EQ(rs->GetBlobColumn(nullptr), GXE_CF_POINTER);
  EXPECT_EQ(rs->UpdateBlobPiece(nullptr, 1), GXE_CF_POINTER);
  // The next change binds afresh: no stream left over.
  ASSERT_EQ(rs->CancelRowUpdates(), GX_OK);
  ASSERT_EQ(rs->UpdateInt(1, 5), GX_OK);
  ASSERT_EQ(rs->InsertRow(&need), GX_OK) << AllRecords();
  EXPECT_EQ(need, 0u);
}

}  // namespace
}  // namespace odbctest
