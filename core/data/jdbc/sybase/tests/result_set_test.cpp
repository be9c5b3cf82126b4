// The result set over a command's rows on the stand-in server: values of
// every kind from the bound page, pages of the fetch size, TEXT and IMAGE
// in pieces, names, the metadata, and the updatable request's rules.
#include <cstring>
#include <string>

#include "syb2_result_set.h"
#include "syb2_test_support.h"

namespace syb2test {
namespace {

// Fixture that works directly on GXSYB2Connection and GXSYB2ResultSet. Query() builds a result set
// over an executed command, and Text() reads one column of it.
class Syb2Rows : public Syb2Test {
 protected:
  void SetUp() override {
    Syb2Test::SetUp();
    Start();
    conn = Connect(GX_JDBC_CONN_NOT_CACHED, Props().get());
    ASSERT_TRUE(conn);
  }
  // The reverse of SetUp(): the connection, made last, goes first, before the base class takes its
  // own part down.
  void TearDown() override {
    conn.reset();
    Syb2Test::TearDown();
  }
  // A failed ASSERT leaves just this helper; the test that called it goes on with its next line.
  void Exec(const std::string& sql) { ASSERT_EQ(conn->Run(sql.c_str(), "test"), GX_OK) << sql << AllRecords(); }
  // Runs the text on a new command and wraps it in a result set. An empty table or cursor name
  // stands for none. `options` and the local reference to the command end with this call, so the
  // result set must take what it needs from them in its constructor.
  GXPtr<GXSYB2ResultSet> Query(const std::string& sql, GXSYB2ResultSetOptions options = {},
                               const std::string& table = "", const std::string& cursor = "") {
    auto cda = GXPtr<gxsyb::GXCda>::Adopt(new gxsyb::GXCda(conn->Handle(), conn.get()));
    EXPECT_EQ(cda->executeDirect(sql.c_str()), GX_OK) << sql << AllRecords();
    return GXPtr<GXSYB2ResultSet>::Adopt(
        new GXSYB2ResultSet(conn.get(), nullptr, cda.get(), table, cursor, false, &options));
  }
  static std::string Text(GXSYB2ResultSet* rs, unsigned long column, unsigned long size = 64) {
    // The buffer is filled with 'z' so that a missing terminator shows up as extra letters;
    // strnlen keeps the search for the end inside the buffer.
    std::string buffer(size, 'z');
    EXPECT_EQ(rs->GetString(column, buffer.data(), size), GX_OK) << column;
    return buffer.substr(0, strnlen(buffer.data(), size));
  }

  GXPtr<GXSYB2Connection> conn;
};

// Conversion function for SetConvFunc, simple enough to see in the result whether it ran and how
// often.
long Doubled(long v) { return v * 2; }

TEST_F(Syb2Rows, ValuesOfEveryKindFromThePage) {
  Exec("CREATE TABLE v (i int, f float, n numeric(10,2), d datetime, s smalldatetime, c char(10), "
       "w varchar(20), b binary(4), t tinyint, m money)");
  Exec("INSERT INTO v VALUES (-5, 1.5, 12.25, '2000-01-02 03:04:05.250', '2001-02-03 04:05:00', 'abc', "
       "'hello', x'01000304', 200, 3.5)");
  Exec("INSERT INTO v VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
  GXPtr<GXSYB2ResultSet> rs = Query("SELECT i, f, n, d, s, c, w, b, t, m FROM v");
  ASSERT_EQ(rs->ColumnCount(), 10u);
  char flag = 9;
  // WasNull speaks of the last value read, so it is refused until one has been.
  EXPECT_EQ(rs->WasNull(&flag), GXE_NOTAVAILABLE) << "nothing read yet";
  char more = 0;
  ASSERT_EQ(rs->Next(&more), GX_OK) << AllRecords();
  ASSERT_EQ(more, 1);

  // As text: integers "%d", decimals "%f", datetimes with milliseconds.
  struct TextCase {
    // Column 8, the binary one, is left out here and read with GetBytes further down.
    unsigned long column;
    const char* text;
  } texts[] = {
      {1, "-5"}, {2, "1.500000"}, {3, "12.250000"}, {4, "2000-01-02 03:04:05.250"}, {5, "2001-02-03 04:05:00.000"},
      {6, "abc"}, {7, "hello"}, {9, "200"}, {10, "3.500000"},
  };
  for (const TextCase& c : texts) EXPECT_EQ(Text(rs.get(), c.column), c.text) << c.column;
  // A name as long as the buffer: cut and terminated within it.
  EXPECT_EQ(Text(rs.get(), 7, 5), "hell");

  // As doubles from the bind type: an integer widened, a numeric and a text.
  struct DoubleCase {
    unsigned long column;
    double value;
  } doubles[] = {{1, -5.0}, {2, 1.5}, {3, 12.25}, {10, 3.5}, {9, 200.0}};
  for (const DoubleCase& c : doubles) {
    double d = 0;
    EXPECT_EQ(rs->GetDouble(c.column, &d), GX_OK) << c.column;
    EXPECT_DOUBLE_EQ(d, c.value) << c.column;
  }
  float f = 0;
  EXPECT_EQ(rs->GetFloat(1, &f), GX_OK);
  EXPECT_FLOAT_EQ(f, -5.0f);
  int i = 0;
  EXPECT_EQ(rs->GetInt(3, &i), GX_OK);
  EXPECT_EQ(i, 12) << "a decimal truncated";
  double d = 7;
  EXPECT_EQ(rs->GetDouble(4, &d), GXE_NOTAVAILABLE) << "a datetime is no number";

  tagGXTimestamp ts{};
  ASSERT_EQ(rs->GetTimestamp(4, &ts), GX_OK);
  EXPECT_EQ(ts.year, 2000);
  EXPECT_EQ(ts.month, 1);
  EXPECT_EQ(ts.day, 2);
  EXPECT_EQ(ts.second, 5);
  // The fraction is in nanoseconds, so the .250 of the stored datetime becomes 250000000.
  EXPECT_EQ(ts.fraction, 250000000);
  tagGXDate date{};
  ASSERT_EQ(rs->GetDate(5, &date), GX_OK);
  EXPECT_EQ(date.year, 2001);
  EXPECT_EQ(date.day, 3);
  EXPECT_EQ(rs->GetDate(1, &date), GXE_NOTAVAILABLE) << "not a date column";

  GXPtr<IGXBuffer> bytes;
  ASSERT_EQ(rs->GetBytes(8, bytes.put()), GX_OK);
  ASSERT_TRUE(bytes);
  ASSERT_EQ(bytes->GetSize(), 4u);
  // The value contains a zero byte in second place. Getting all 4 bytes shows that the length
  // comes from the column, not from a terminator, and memcmp compares past the zero.
  EXPECT_EQ(std::memcmp(bytes->GetAddress(), "\x01\x00\x03\x04", 4), 0);

  // The conversion function passes every integer read.
  rs->SetConvFunc(1, Doubled);
  long l = 0;
  EXPECT_EQ(rs->GetLong(1, &l), GX_OK);
  EXPECT_EQ(l, -10);
  EXPECT_EQ(rs->GetInt(1, &i), GX_OK);
  // -5 doubled once gives -10 for each read. The function works on a copy of the value and not on
  // the page, or the second read would give -20.
  EXPECT_EQ(i, -10);
  EXPECT_EQ(rs->WasNull(&flag), GX_OK);
  EXPECT_EQ(flag, 0);

  // The row of nulls: nulls and empty texts.
  ASSERT_EQ(rs->Next(&more), GX_OK);
  ASSERT_EQ(more, 1);
  for (unsigned long c = 1; c <= 10; ++c) {
    EXPECT_EQ(Text(rs.get(), c), "") << c;
    // Has to be asked straight after each Text() call, because the next read replaces the answer.
    // An empty text alone can't tell a null from an empty value.
    EXPECT_EQ(rs->WasNull(&flag), GX_OK);
    EXPECT_EQ(flag, 1) << c;
  }
  // The end of the rows has a result of its own, 38 and not GX_OK, besides setting `more` to 0.
  EXPECT_EQ(rs->Next(&more), 38);
  EXPECT_EQ(more, 0);
}

TEST_F(Syb2Rows, PagesOfTheFetchSize) {
  Exec("CREATE TABLE p (k int, name varchar(10))");
  // 25 rows don't divide evenly by the fetch size of 10, so the last block is a short one.
  for (int k = 1; k <= 25; ++k) Exec("INSERT INTO p VALUES (" + std::to_string(k) + ", 'n" + std::to_string(k) + "')");
  for (int type : {GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_TYPE_SCROLL_INSENSITIVE}) {
    SCOPED_TRACE(type);
    GXSYB2ResultSetOptions options;
    options.type = type;
    GXPtr<GXSYB2ResultSet> rs = Query("SELECT k, name FROM p ORDER BY k", options);
    unsigned long size = 0;
    ASSERT_EQ(rs->GetPageSize(&size), GX_OK);
    // Values (4 and 11 bytes of 10 rows), 4-byte lengths and 2-byte indicators, each block on 8 bytes.
    EXPECT_EQ(size, 40u + 112u + 40u + 40u + 24u + 24u);
    std::vector<unsigned char> page(size);
    // The forward-only result set gets no page from the test and binds its own. The scrollable one
    // must be given a page of the size reported above, and bound, before the first fetch.
    if (type != GX_JDBC_TYPE_FORWARD_ONLY) {
      // The front end's page, bound when it hands it over.
      ASSERT_EQ(rs->SetBuffer(page.data(), 0), GX_OK);
      ASSERT_EQ(rs->BindBuffer(), GX_OK) << AllRecords();
    }
    std::vector<int> blocks;
    int seen = 0;
    // FetchData returns the number of rows in the block, and 0 with GX_OK at the end.
    for (int rows = 0; rs->FetchData(&rows) == GX_OK && rows > 0;) {
      blocks.push_back(rows);
      for (int r = 1; r <= rows; ++r) {
        // Rows are numbered from 1 across the whole result, not within a block: the first row of
        // the second block is 10 + 1 = 11.
        rs->SetRow(seen + r);
        int k = 0;
        ASSERT_EQ(rs->GetInt(1, &k), GX_OK);
        EXPECT_EQ(k, seen + r);
        EXPECT_EQ(Text(rs.get(), 2), "n" + std::to_string(seen + r));
      }
      seen += rows;
    }
    EXPECT_EQ(blocks, (std::vector<int>{10, 10, 5}));
    int rows = 9;
    EXPECT_EQ(rs->FetchData(&rows), GX_OK);
    EXPECT_EQ(rows, 0) << "the end stays the end";
    // `page` is declared after `rs` and so destroyed before it. Closing here ends the use of the
    // page while its memory still exists.
    EXPECT_EQ(rs->Close(), GX_OK);
  }
  // The connection reads on after a closed result set.
  EXPECT_EQ(conn->Run("SELECT 1", "test"), GX_OK);
}

TEST_F(Syb2Rows, TextAndImageInPieces) {
  Exec("CREATE TABLE l (k int, body text, pic image)");
  std::string body(20000, 'x');
  // The alphabet repeats every 26 bytes and 8192 is no multiple of 26: the second piece starts
  // with 'c'. A piece lost, repeated or out of order therefore changes the text.
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 26);
  Exec("INSERT INTO l VALUES (1, '" + body + "', x'0102')");
  Exec("INSERT INTO l VALUES (2, 'second', NULL)");
  Exec("INSERT INTO l VALUES (3, NULL, NULL)");
  GXSYB2ResultSetOptions options;
  GXPtr<GXSYB2ResultSet> rs = Query("SELECT k, body, pic FROM l ORDER BY k", options);
  int fetch = 0;
  rs->GetFetchSize(&fetch);
  EXPECT_EQ(fetch, 1) << "a row a block with a TEXT column";

  int rows = 0;
  ASSERT_EQ(rs->FetchData(&rows), GX_OK);
  ASSERT_EQ(rows, 1);
  rs->SetRow(1);
  char text[16];
  EXPECT_EQ(rs->GetString(2, text, sizeof text), GXE_NOTAVAILABLE) << "the stream reads it";
  std::vector<unsigned long> pieces;
  std::string read;
  for (;;) {
    GXPtr<IGXBuffer> piece;
    ASSERT_EQ(rs->GetNextBuffer(2, 8192, piece.put()), GX_OK) << AllRecords();
    // The end of the value is GX_OK with no buffer. `piece` is declared inside the loop so that it
    // starts empty each time.
    if (!piece) break;
    pieces.push_back(piece->GetSize());
    read.append(reinterpret_cast<const char*>(piece->GetAddress()), piece->GetSize());
  }
  // Two full pieces of 8192 leave 20000 - 16384 = 3616 for the last.
  EXPECT_EQ(pieces, (std::vector<unsigned long>{8192, 8192, 3616}));
  // Compared with == so that a failure prints the length read instead of two texts of 20000
  // characters.
  EXPECT_TRUE(read == body) << read.size();
  unsigned long last = 9;
  rs->GetCurBufferSize(&last);
  // The call that found the end counts as the latest one, so the size is 0 and no longer 3616.
  EXPECT_EQ(last, 0u);
  char flag = 9;
  EXPECT_EQ(rs->WasNull(&flag), GX_OK);
  EXPECT_EQ(flag, 0);
  GXPtr<IGXBuffer> image;
  ASSERT_EQ(rs->GetBytes(3, image.put()), GX_OK);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->GetSize(), 2u);

  // The next row's value after FetchData, through the stream.
  ASSERT_EQ(rs->FetchData(&rows), GX_OK);
  ASSERT_EQ(rows, 1);
  GXPtr<IGXDBStream> stream;
  ASSERT_EQ(rs->GetAsciiStream(2, stream.put()), GX_OK);
  ASSERT_TRUE(stream);
  GXPtr<IGXBuffer> piece;
  ASSERT_EQ(stream->GetBuffer(piece.put()), GX_OK);
  ASSERT_TRUE(piece);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(piece->GetAddress()), piece->GetSize()), "second");
  GXPtr<IGXDBStream> none;
  // A column of the wrong kind isn't an error here: the call succeeds and leaves the pointer
  // empty.
  EXPECT_EQ(rs->GetBinaryStream(1, none.put()), GX_OK);
  EXPECT_FALSE(none) << "no stream over an INT column";

  // A null TEXT: no bytes, WasNull 1.
  ASSERT_EQ(rs->FetchData(&rows), GX_OK);
  ASSERT_EQ(rows, 1);
  GXPtr<IGXBuffer> nothing;
  // A null value looks just like the end of a value, GX_OK and no buffer. WasNull tells them
  // apart: it was 0 after the first row's text had been read through, and is 1 here.
  EXPECT_EQ(rs->GetNextBuffer(2, 8192, nothing.put()), GX_OK);
  EXPECT_FALSE(nothing);
  EXPECT_EQ(rs->WasNull(&flag), GX_OK);
  EXPECT_EQ(flag, 1);
  ASSERT_EQ(rs->FetchData(&rows), GX_OK);
  EXPECT_EQ(rows, 0);

  // A maximum field size of 10,000: the crossing piece trimmed, then 0x80240005.
  options.maxFieldSize = 10000;
  // The first result set has been read to its end before this query runs on the same connection;
  // the assignment releases it once the new one exists.
  rs = Query("SELECT body FROM l WHERE k = 1", options);
  ASSERT_EQ(rs->FetchData(&rows), GX_OK);
  pieces.clear();
  HRESULT hr = GX_OK;
  for (;;) {
    GXPtr<IGXBuffer> p;
    hr = rs->GetNextBuffer(1, 8192, p.put());
    // Two ways out: an error, or the normal end with no buffer. `hr` is declared outside the loop
    // so that the checks below can see which it was.
    if (hr != GX_OK || !p) break;
    pieces.push_back(p->GetSize());
  }
  EXPECT_EQ(hr, GXE_JDBC_NOMOREDATA);
  // 8192 + 1808 = 10000. The call after that returns an error instead of the usual empty buffer,
  // so a reader can tell a text cut at the limit from one that ended.
  EXPECT_EQ(pieces, (std::vector<unsigned long>{8192, 1808}));
}

TEST_F(Syb2Rows, NamesAndMetadata) {
  Exec("CREATE TABLE m (id numeric(10,0) identity, c char(5), w varchar(5), t text, im image, ti tinyint, "
       "mo money, sm smallmoney, dt datetime, sd smalldatetime, si smallint, r real, de decimal(8,2))");
  Exec("INSERT INTO m (c, w) VALUES ('a', 'b')");
  // Declared outside the block so that it outlives `rs`, which is closed and released before the
  // metadata is questioned.
  GXPtr<IGXDBResultSetMetaData> meta;
  {
    // Column 14 is an expression with an empty name, and column 15 gives c the name w, which
    // column 3 already has; the name searches below rely on both.
    GXPtr<GXSYB2ResultSet> rs = Query("SELECT id, c, w, t, im, ti, mo, sm, dt, sd, si, r, de, 1 + 1 AS \"\", "
                                      "c AS w FROM m");
    ASSERT_EQ(rs->ColumnCount(), 15u);
    // Comes from the id column, the one declared identity.
    EXPECT_TRUE(rs->HasIdentity());
    struct Find {
      const char* name;
      HRESULT result;
      unsigned long column;
    } finds[] = {
        {"w", GX_OK, 3},            // two columns of one name: the first
        {"14", GX_OK, 14},          // an expression by its position
        {"m.dt", GX_OK, 9},         // the part after the dot
        {"W", GXE_JDBC_NOOWNER, 0}, // case kept
        {"nothing", GXE_JDBC_NOOWNER, 0},
    };
    for (const Find& f : finds) {
      // 99 is no column of this query, so a failed search has to write the 0 itself.
      unsigned long column = 99;
      EXPECT_EQ(rs->FindColumn(f.name, &column), f.result) << f.name;
      EXPECT_EQ(column, f.column) << f.name;
    }
    char cursor[8];
    EXPECT_EQ(rs->GetCursorName(cursor, sizeof cursor), GXE_JDBC_NOTSUPPORTED);
    ASSERT_EQ(rs->GetMetaData(meta.put()), GX_OK);
    rs->Close();
  }
  // After Close, the metadata keeps the result set's columns.
  struct Case {
    unsigned long column;
    unsigned long type;
    const char* typeName;
    // Near types differ here: CHAR is case-sensitive and VARCHAR not, SMALLINT is signed and
    // TINYINT not, the two money types are currency but not signed, and TEXT and IMAGE can't be
    // searched. Auto-increment holds for the identity column alone.
    char searchable, caseSensitive, isSigned, currency, autoIncrement;
  } cases[] = {
      {1, 2, "NUMERIC", 1, 0, 1, 0, 1},     {2, 1, "CHAR", 1, 1, 0, 0, 0},
      {3, 12, "VARCHAR", 1, 0, 0, 0, 0},    {4, 10001, "TEXT", 0, 0, 0, 0, 0},
      {5, 10004, "IMAGE", 0, 0, 0, 0, 0},   {6, 10006, "TINYINT", 1, 0, 0, 0, 0},
      {7, 3, "MONEY", 1, 0, 0, 1, 0},       {8, 3, "SMALLMONEY", 1, 0, 0, 1, 0},
      {9, 93, "DATETIME", 1, 0, 0, 0, 0},   {10, 92, "SMALLDATETIME", 1, 0, 0, 0, 0},
      {11, 5, "SMALLINT", 1, 0, 1, 0, 0},   {12, 7, "REAL", 1, 0, 1, 0, 0},
      {13, 3, "DECIMAL", 1, 0, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    unsigned long type = 0;
    char name[32];
    EXPECT_EQ(meta->GetColumnType(c.column, &type), GX_OK);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(meta->GetColumnTypeName(c.column, name, sizeof name), GX_OK);
    EXPECT_STREQ(name, c.typeName);
    char flag = 9;
    meta->IsSearchable(c.column, &flag);
    EXPECT_EQ(flag, c.searchable);
    meta->IsCaseSensitive(c.column, &flag);
    EXPECT_EQ(flag, c.caseSensitive);
    meta->IsSigned(c.column, &flag);
    EXPECT_EQ(flag, c.isSigned);
    meta->IsCurrency(c.column, &flag);
    EXPECT_EQ(flag, c.currency);
    meta->IsAutoIncrement(c.column, &flag);
    EXPECT_EQ(flag, c.autoIncrement);
  }
  // Filled with 'z' so that the empty name of column 14 has to be written, not just left alone.
  char name[8] = "zzzzzzz";
  EXPECT_EQ(meta->GetColumnName(14, name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "") << "an expression has no name of its own";
  EXPECT_EQ(meta->GetColumnName(15, name, 2), GX_OK);
  EXPECT_STREQ(name, "w") << "cut and terminated";
  unsigned long v = 0;
  EXPECT_EQ(meta->GetPrecision(13, &v), GX_OK);
  // From de, declared decimal(8,2): precision 8 and, below, scale 2.
  EXPECT_EQ(v, 8u);
  EXPECT_EQ(meta->GetScale(13, &v), GX_OK);
  EXPECT_EQ(v, 2u);
  // Columns run from 1 to 15; 0 and 16 are the nearest numbers outside on either side.
  for (unsigned long bad : {0ul, 16ul}) {
    EXPECT_EQ(meta->GetColumnName(bad, name, sizeof name), GXE_CF_POINTER) << bad;
    EXPECT_EQ(meta->GetColumnType(bad, &v), GXE_CF_POINTER) << bad;
  }
  // Unlike the two calls above, GetSchemaName accepts a column number out of range: 99 gets GX_OK
  // and an empty text.
  EXPECT_EQ(meta->GetSchemaName(99, name, sizeof name), GX_OK);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(meta->GetColumnCount(&v), GX_OK);
  EXPECT_EQ(v, 15u);
}

TEST_F(Syb2Rows, AnUpdatableRequestNeedsATableAndACursor) {
  Exec("CREATE TABLE u (k int)");
  Exec("INSERT INTO u VALUES (1)");
  GXSYB2ResultSetOptions options;
  // All three cases ask for an updatable result set; the table and cursor names decide whether
  // they get it.
  options.concurrency = GX_JDBC_CONCUR_UPDATABLE;
  struct Case {
    const char* table;
    const char* cursor;
    // The values the result set reports. With either name missing it falls back, without an error,
    // to read-only and blocks of 10 rows; with both it stays updatable and fetches one row at a
    // time.
    int concurrency, fetchSize;
  } cases[] = {
      {"", "c1", GX_JDBC_CONCUR_READ_ONLY, 10},
      {"u", "", GX_JDBC_CONCUR_READ_ONLY, 10},
      {"u", "c1", GX_JDBC_CONCUR_UPDATABLE, 1},
  };
  for (const Case& c : cases) {
    GXPtr<GXSYB2ResultSet> rs = Query("SELECT k FROM u", options, c.table, c.cursor);
    int concurrency = 0, fetch = 0;
    rs->GetConcurrency(&concurrency);
    rs->GetFetchSize(&fetch);
    EXPECT_EQ(concurrency, c.concurrency) << c.table << "/" << c.cursor;
    EXPECT_EQ(fetch, c.fetchSize) << c.table << "/" << c.cursor;
  }
}

}  // namespace
}  // namespace syb2test
