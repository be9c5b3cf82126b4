// Result sets over executed cursors, alone and behind the front end's
// wrapper (forward-only and scroll-insensitive): the describe, the page and
// its blocks, the getters and their conversions, LONG RAW pieces and
// streams, names, and the metadata.
#include "jdbc_result_set.h"
#include "orcl2_result_set.h"
#include "orcl2_test_support.h"

namespace orcl2test {
namespace {

// Runs SQL on a connection made for each test and checks what the result sets over it hand back.
// Exec and Query prepare a cursor and run it with oexec themselves, so the driver's result set is
// always given a cursor that has already been executed. Wrapped then puts the front end's result
// set over the driver's one, and there Next, Absolute and Previous move the row. A test that holds
// the driver's result set directly has to call FetchData for a block and SetRow, counted from 1,
// before it reads a column. Each test starts with an empty emp table and fills it as needed.
class Orcl2Rows : public Orcl2Test {
 protected:
  void SetUp() override {
    Orcl2Test::SetUp();
    // Wrapped passes front to the wrapper's constructor, so the front end has to be started here
    // even though conn comes straight from the driver.
    StartFront();
    conn = Connect(0, Props().get());
    // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
    // conn without checking it.
    ASSERT_TRUE(conn);
    Exec("CREATE TABLE emp (empno NUMBER(10), ename VARCHAR2(30), sal NUMBER(10,2), hired DATE, pic RAW(16), "
         "code CHAR(4))");
  }
  void TearDown() override {
    // As a member, conn would otherwise hold the connection until the fixture is destroyed, which
    // is after the base class has torn down.
    conn.reset();
    Orcl2Test::TearDown();
  }
  // A statement run on a cursor of its own.
  void Exec(const std::string& sql) {
    GXPtr<GXCda> cda;
    std::string text;
    GXPtr<IGXValList> params;
    // ASSERT_EQ returns from this helper only: a failed statement marks the test as failed, but
    // the calling test goes on.
    ASSERT_EQ(conn->DAEPrepare(sql.c_str(), false, &cda, &text, &params), GX_OK) << LastError(conn.get());
    ASSERT_EQ(oexec(cda->Cursor()), 0) << sql;
  }
  // The driver's result set of a query.
  GXPtr<GXORCL2ResultSet> Query(const std::string& sql, GXORCL2ResultSetOptions options = {}) {
    GXPtr<GXCda> cda;
    std::string text;
    GXPtr<IGXValList> params;
    EXPECT_EQ(conn->DAEPrepare(sql.c_str(), false, &cda, &text, &params), GX_OK) << LastError(conn.get());
    // Without a cursor there is nothing to wrap: the caller gets an empty pointer next to the
    // failure recorded above.
    if (!cda) return {};
    oexec(cda->Cursor());
    // The tests go on fetching after cda has left scope here, so the result set has to hold the
    // cursor itself. The address of options is good only during the constructor, as options is a
    // parameter of this call. The name "c1" is what GetCursorName reports later.
    return GXPtr<GXORCL2ResultSet>::Adopt(new GXORCL2ResultSet(conn.get(), nullptr, cda.get(), "", "c1", &options));
  }
  // The same behind the front end's wrapper.
  GXPtr<IGXDBResultSet> Wrapped(const std::string& sql, int type, int fetchSize = 10) {
    GXORCL2ResultSetOptions options;
    options.type = type;
    options.fetchSize = fetchSize;
    GXPtr<GXORCL2ResultSet> rs = Query(sql, options);
    // The local rs is gone after the return, so the wrapper has to keep the driver's result set
    // alive.
    return GXPtr<IGXDBResultSet>::Adopt(
        new GXJDBCResultSet(static_cast<IGXData2Module*>(front.get()), rs.get(), nullptr));
  }
  void Fill(int rows) {
    // Row i can be told from its number alone: row 17 has empno 17, ename 'name17' and sal 17.5.
    // The date, the bytes and the code are the same in all rows.
    for (int i = 1; i <= rows; ++i)
      Exec("INSERT INTO emp VALUES (" + std::to_string(i) + ", 'name" + std::to_string(i) + "', " +
           std::to_string(i) + ".5, TO_DATE('2020-01-02 03:04:05', 'YYYY-MM-DD HH24:MI:SS'), HEXTORAW('0a0b'), 'ab')");
  }
  GXPtr<GXORCL2Connection> conn;
};

TEST_F(Orcl2Rows, PagesComeInBlocksForwardAndScrolling) {
  // With blocks of 10, 25 rows need two full blocks and a partial one, so the loop below crosses
  // two block borders and ends inside a block.
  Fill(25);
  for (int type : {GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_TYPE_SCROLL_INSENSITIVE}) {
    SCOPED_TRACE(type);
    GXPtr<IGXDBResultSet> rs = Wrapped("SELECT empno, ename FROM emp ORDER BY empno", type);
    char has = 0;
    int seen = 0;
    // The end of the rows is no error: Next still answers GX_OK and sets has to 0.
    while (rs->Next(&has) == GX_OK && has) {
      int empno = 0;
      ASSERT_EQ(rs->GetInt(1, &empno), GX_OK);
      char name[32];
      ASSERT_EQ(rs->GetString(2, name, sizeof name), GX_OK);
      // The query is ordered by empno, so the n-th row must hold n; a row skipped or repeated at a
      // block border shows up here.
      EXPECT_EQ(empno, ++seen);
      EXPECT_EQ(std::string(name), "name" + std::to_string(seen));
    }
    EXPECT_EQ(seen, 25);
    if (type == GX_JDBC_TYPE_SCROLL_INSENSITIVE) {
      int empno = 0;
      // The loop has already run past the last row, so these moves go back: 17 lies in the second
      // block of ten, 16 is its neighbour, and First returns to the first block.
      ASSERT_EQ(rs->Absolute(17, &has), GX_OK);
      rs->GetInt(1, &empno);
      EXPECT_EQ(empno, 17);
      ASSERT_EQ(rs->Previous(&has), GX_OK);
      rs->GetInt(1, &empno);
      EXPECT_EQ(empno, 16);
      ASSERT_EQ(rs->First(&has), GX_OK);
      rs->GetInt(1, &empno);
      EXPECT_EQ(empno, 1);
    }
  }
  // The blocks themselves: 10, 10, 5, then none.
  GXPtr<GXORCL2ResultSet> raw = Query("SELECT empno FROM emp");
  std::vector<int> blocks;
  // The starting value 1 only gets the loop going. The count is stored before it is tested, so the
  // closing 0 ends up in the list too.
  for (int rows = 1; rows > 0;) {
    ASSERT_EQ(raw->FetchData(&rows), GX_OK);
    blocks.push_back(rows);
  }
  EXPECT_EQ(blocks, (std::vector<int>{10, 10, 5, 0}));
}

TEST_F(Orcl2Rows, DescribeNamesAndLongColumns) {
  // No select list: no columns.
  GXPtr<GXCda> cda;
  std::string text;
  GXPtr<IGXValList> params;
  ASSERT_EQ(conn->DAEPrepare("UPDATE emp SET sal = 1", false, &cda, &text, &params), GX_OK);
  oexec(cda->Cursor());
  auto none = GXPtr<GXORCL2ResultSet>::Adopt(new GXORCL2ResultSet(conn.get(), nullptr, cda.get(), "", ""));
  // Preset to a value that can't be right, so an output left unwritten doesn't pass for 0; rows
  // below is preset the same way.
  unsigned long count = 9;
  none->GetColumnCount(&count);
  EXPECT_EQ(count, 0u);
  int rows = 9;
  // Fetching from a cursor without columns succeeds with 0 rows instead of failing, so a fetch
  // loop ends at once.
  EXPECT_EQ(none->FetchData(&rows), GX_OK);
  EXPECT_EQ(rows, 0);
  // Two columns of one name: the first keeps it, with a warning.
  Fill(1);
  GXPtr<GXORCL2ResultSet> twice = Query("SELECT sal, empno AS sal, ename FROM emp");
  EXPECT_EQ(Records(GXM_ORCL2_DUPLICATECOLUMN), 1u);
  unsigned long column = 0;
  // Oracle folds unquoted names to upper case, so finding "sal" also shows that the match ignores
  // case. Column 2 bears the same name, but column 1 answers.
  EXPECT_EQ(twice->FindColumn("sal", &column), GX_OK);
  EXPECT_EQ(column, 1u);
  EXPECT_EQ(twice->FindColumn("emp.ename", &column), GX_OK);  // the part after the dot
  EXPECT_EQ(column, 3u);
  // An unknown name and an empty one are told apart by their codes.
  EXPECT_EQ(twice->FindColumn("nothing", &column), 0x80240011u);
  EXPECT_EQ(twice->FindColumn("", &column), GXE_NOTAVAILABLE);
  // A LONG column: one row a block, whatever the fetch size.
  Exec("CREATE TABLE notes (id NUMBER, body LONG)");
  for (int i = 1; i <= 3; ++i) Exec("INSERT INTO notes VALUES (" + std::to_string(i) + ", 'text " + std::to_string(i) + "')");
  GXPtr<GXORCL2ResultSet> notes = Query("SELECT id, body FROM notes ORDER BY id");
  int fetchSize = 0;
  notes->GetFetchSize(&fetchSize);
  // The result set itself lowers the fetch size to 1 when the select list has a LONG, and
  // GetFetchSize reports the lowered value.
  EXPECT_EQ(fetchSize, 1);
  std::vector<int> blocks;
  for (rows = 1; rows > 0;) {
    ASSERT_EQ(notes->FetchData(&rows), GX_OK);
    blocks.push_back(rows);
  }
  EXPECT_EQ(blocks, (std::vector<int>{1, 1, 1, 0}));
}

TEST_F(Orcl2Rows, ValuesAndTheirConversions) {
  Exec("INSERT INTO emp VALUES (-42, 'abc', 12.5, TO_DATE('1999-12-31 23:59:58', 'YYYY-MM-DD HH24:MI:SS'), "
       "HEXTORAW('00ab05'), 'xy')");
  Exec("INSERT INTO emp VALUES (12.9, NULL, NULL, NULL, NULL, NULL)");
  GXPtr<GXORCL2ResultSet> rs = Query("SELECT empno, ename, sal, hired, pic, code FROM emp ORDER BY ename");
  int rows = 0;
  ASSERT_EQ(rs->FetchData(&rows), GX_OK);
  ASSERT_EQ(rows, 2);
  char isNull = 0;
  // A block fetched is not enough: WasNull without a column speaks of the last value read, and no
  // getter has run yet.
  EXPECT_EQ(rs->WasNull(&isNull), GXE_NOTAVAILABLE);  // nothing read yet
  EXPECT_EQ(Records(0x802900DA), 1u);

  // Row 1 (the nulls sort first).
  rs->SetRow(1);
  int i = 0;
  EXPECT_EQ(rs->GetInt(1, &i), GX_OK);
  EXPECT_EQ(i, 12);  // the integer part of 12.9
  // Preset so that the empty string below proves that a NULL writes the buffer.
  char text[64] = "x";
  EXPECT_EQ(rs->GetString(2, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "");
  // Refers to the GetString call just above. The getter itself answers GX_OK for a NULL, so this
  // is how a caller tells it from an empty text.
  ASSERT_EQ(rs->WasNull(&isNull), GX_OK);
  EXPECT_EQ(isNull, 1);
  // The nines show that a NULL date clears all three fields; fields left alone would add up to 27.
  tagGXDate date{9, 9, 9};
  EXPECT_EQ(rs->GetDate(4, &date), GX_OK);
  EXPECT_EQ(date.year + date.month + date.day, 0);
  GXPtr<IGXBuffer> bytes;
  EXPECT_EQ(rs->GetBytes(5, bytes.put()), GX_OK);
  // A NULL RAW gives GX_OK and no buffer, so callers have to test the pointer and not only the
  // result.
  EXPECT_FALSE(bytes);

  // Row 2.
  rs->SetRow(2);
  EXPECT_EQ(rs->GetInt(1, &i), GX_OK);
  EXPECT_EQ(i, -42);
  double d = 0;
  EXPECT_EQ(rs->GetDouble(3, &d), GX_OK);
  EXPECT_DOUBLE_EQ(d, 12.5);
  float f = 0;
  EXPECT_EQ(rs->GetFloat(3, &f), GX_OK);
  EXPECT_FLOAT_EQ(f, 12.5f);
  EXPECT_EQ(rs->GetString(4, text, sizeof text), GX_OK);
  // A DATE read as text comes in this one layout, with its time part.
  EXPECT_STREQ(text, "1999-12-31 23:59:58");
  tagGXTimestamp ts{};
  EXPECT_EQ(rs->GetTimestamp(4, &ts), GX_OK);
  // Packs the fields into one number: 1999 * 10000 + 12 * 100 + 31 = 19991231. The month read is
  // therefore counted from 1.
  EXPECT_EQ(ts.year * 10000 + ts.month * 100 + ts.day, 19991231);
  EXPECT_EQ(ts.hour * 10000 + ts.minute * 100 + ts.second, 235958);
  // 'abc' into 3 bytes leaves room for two characters and the terminator. The cut is not reported:
  // the result is still GX_OK.
  EXPECT_EQ(rs->GetString(2, text, 3), GX_OK);  // a size equal to the value's length
  EXPECT_STREQ(text, "ab");
  EXPECT_EQ(rs->GetString(6, text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "xy  ");  // CHAR(4), blank-padded
  ASSERT_EQ(rs->GetBytes(5, bytes.put()), GX_OK);
  ASSERT_TRUE(bytes);
  // The length 3 is given explicitly because the value starts with a zero byte, at which a plain C
  // string would end.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes->GetAddress()), bytes->GetSize()), std::string("\0\xab\x05", 3));
  // Refusals: a date getter on text, a conversion to integer of bytes,
  // bytes of text, a column outside the list.
  EXPECT_EQ(rs->GetDate(2, &date), GXE_POINTER);
  EXPECT_EQ(Records(GXM_ORCL2_NODATE), 1u);
  EXPECT_EQ(rs->GetInt(5, &i), GXE_NOTAVAILABLE);
  EXPECT_EQ(Records(GXM_ORCL2_CONVERSION, "BINARY"), 1u) << AllRecords();
  // Unlike the two refusals before, this one answers GX_OK; only the message and the empty pointer
  // tell. The pointer held the RAW value until this call.
  EXPECT_EQ(rs->GetBytes(2, bytes.put()), GX_OK);
  EXPECT_FALSE(bytes);
  EXPECT_EQ(Records(GXM_ORCL2_NOBYTES), 1u);
  // The select list has six columns, so 0 and 7 are the nearest numbers outside it.
  for (unsigned long bad : {0ul, 7ul}) {
    EXPECT_EQ(rs->GetInt(bad, &i), GXE_CF_POINTER);
    EXPECT_EQ(rs->GetString(bad, text, sizeof text), GXE_CF_POINTER);
    EXPECT_EQ(rs->WasNull(bad, &isNull), GXE_CF_POINTER);
  }
  // Two bad columns with three calls each make at least six messages.
  EXPECT_GE(Records(GXM_ORCL2_BADARGUMENT), 6u);
  // The cursor name, terminated within the caller's size.
  char name[2] = {'z', 'z'};
  EXPECT_EQ(rs->GetCursorName(name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "c");
}

TEST_F(Orcl2Rows, LongRawComesInPieces) {
  Exec("CREATE TABLE blobs (id NUMBER, data LONG RAW)");
  std::string hex;
  for (int k = 0; k < 20000; ++k) {
    char two[3];
    // Since 8192 is not a multiple of 251, byte values don't line up with the pieces, and a piece
    // repeated or out of place changes the content.
    std::snprintf(two, sizeof two, "%02x", k % 251);
    hex += two;
  }
  Exec("INSERT INTO blobs VALUES (1, HEXTORAW('" + hex + "'))");
  // With a limit of 10000 the value is read by hand in pieces; 0 means no limit, and the whole
  // value is read through a stream.
  for (unsigned long maxField : {10000ul, 0ul}) {
    SCOPED_TRACE(maxField);
    GXORCL2ResultSetOptions options;
    options.maxFieldSize = maxField;
    GXPtr<GXORCL2ResultSet> rs = Query("SELECT id, data FROM blobs", options);
    int rows = 0;
    ASSERT_EQ(rs->FetchData(&rows), GX_OK);
    ASSERT_EQ(rows, 1);
    rs->SetRow(1);
    if (maxField) {
      std::vector<unsigned long> sizes;
      for (;;) {
        GXPtr<IGXBuffer> piece;
        const HRESULT hr = rs->GetNextBuffer(2, 8192, piece.put());
        if (hr == GXE_JDBC_NOMOREDATA) break;
        ASSERT_EQ(hr, GX_OK);
        unsigned long size = 0;
        rs->GetCurBufferSize(&size);
        sizes.push_back(size);
        // Ends the test if the end of the data is never reported; otherwise the loop would run for
        // ever.
        ASSERT_LE(sizes.size(), 4u);
      }
      // The limit cuts the 20000 bytes to 10000: one full piece of 8192 and the remaining 1808.
      EXPECT_EQ(sizes, (std::vector<unsigned long>{8192, 1808}));
      continue;
    }
    GXPtr<IGXDBStream> stream;
    ASSERT_EQ(rs->GetBinaryStream(2, stream.put()), GX_OK);
    ASSERT_TRUE(stream);
    std::string all;
    for (GXPtr<IGXBuffer> piece; stream->GetBuffer(piece.put()) == GX_OK;) {
      unsigned long size = 0;
      // The length of the piece just read is asked from the result set, not from the stream or the
      // buffer.
      rs->GetCurBufferSize(&size);
      all.append(reinterpret_cast<char*>(piece->GetAddress()), size);
    }
    ASSERT_EQ(all.size(), 20000u);
    // Samples one byte in 997. Byte 8973, for example, lies beyond the first 8192 and must be 8973
    // % 251 = 188.
    for (size_t k = 0; k < all.size(); k += 997) EXPECT_EQ(static_cast<uint8_t>(all[k]), k % 251) << k;
    // A piece asked for with none pending.
    GXPtr<IGXBuffer> more;
    EXPECT_EQ(rs->GetNextBuffer(2, 8192, more.put()), GXE_JDBC_NOMOREDATA);
  }
}

TEST_F(Orcl2Rows, MetadataOfTheDescribedColumns) {
  Exec("CREATE TABLE notes (body LONG)");
  GXPtr<IGXDBResultSetMetaData> md;
  {
    // Neither table has a row in this test: the metadata comes from the describe alone.
    GXPtr<GXORCL2ResultSet> rs = Query("SELECT sal, ename, hired, pic, code, (SELECT body FROM notes) AS body FROM emp");
    ASSERT_EQ(rs->GetMetaData(md.put()), GX_OK);
    rs->Close();
  }
  // Valid after the result set's Close, which it keeps alive.
  struct Case {
    unsigned long column;
    unsigned long type;
    const char* typeName;
    unsigned long display;
  } cases[] = {
      {1, 1, "VARCHAR2", 23}, {2, 1, "VARCHAR2", 31}, {3, 93, "DATE", 7}, {4, 10002, "RAW", 16}, {5, 1, "VARCHAR2", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    unsigned long v = 0;
    char name[32];
    EXPECT_EQ(md->GetColumnType(c.column, &v), GX_OK);
    EXPECT_EQ(v, c.type);
    EXPECT_EQ(md->GetColumnTypeName(c.column, name, sizeof name), GX_OK);
    EXPECT_STREQ(name, c.typeName);
    EXPECT_EQ(md->GetColumnDisplaySize(c.column, &v), GX_OK);
    EXPECT_EQ(v, c.display);
  }
  unsigned long v = 0;
  // Precision and scale still come from NUMBER(10,2), although the column's type is given as
  // VARCHAR2.
  md->GetPrecision(1, &v);
  EXPECT_EQ(v, 10u);
  md->GetScale(1, &v);
  EXPECT_EQ(v, 2u);
  char flag = 9;
  md->IsSigned(1, &flag);
  EXPECT_EQ(flag, 0);
  md->IsCaseSensitive(2, &flag);
  EXPECT_EQ(flag, 1);
  // A name as long as the buffer is cut and terminated.
  char name[3] = {'z', 'z', 'z'};
  EXPECT_EQ(md->GetColumnName(2, name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "EN");
  // Columns count from 1. A column outside the list is GXE_POINTER here, where the result set's
  // getters answer GXE_CF_POINTER.
  EXPECT_EQ(md->GetColumnName(0, name, sizeof name), GXE_POINTER);
  EXPECT_EQ(md->GetColumnType(99, &v), GXE_POINTER);
  char schema[8] = "x";
  EXPECT_EQ(md->GetSchemaName(2, schema, sizeof schema), GX_OK);
  // No schema is known for a column: the answer is an empty string and GX_OK, and the preset "x"
  // proves it was written.
  EXPECT_STREQ(schema, "");
  md->GetColumnCount(&v);
  EXPECT_EQ(v, 6u);
}

}  // namespace
}  // namespace orcl2test
