// The Oracle driver's SQL, value, type and date utilities as tables: markers
// numbered (quoted texts and PL/SQL's := left alone), call escapes as
// blocks, values as bind buffers and back, DATE round trips, and the
// describe of NUMBER, CHAR and LONG columns on libgxoci.
#include <cstring>

#include "gx/value.h"
#include "orcl_sql_text.h"
#include "orcl_test_support.h"
#include "orcl_values.h"

namespace orcltest {
namespace {

std::string Marker(IGXValList* list, const char* key) {
  const char* text = nullptr;
  return list && GXGetValListString(list, key, &text) == GX_OK && text ? text : "<none>";
}

// Each row gives the input, the rewritten text and the markers in the order of their numbers.
// Numbers run across all marker styles: in "BEGIN :r := f(:x, ?); END;" the := is passed over, so
// :r, :x and ? become :1, :2 and :3.
TEST(OrclSqlText, MarkersAreNumberedOutsideQuotedTextsAndComments) {
  struct Case {
    const char* in;
    const char* out;
    std::vector<std::string> markers;
  } cases[] = {
      {"SELECT * FROM t WHERE a = :a AND b = ?", "SELECT * FROM t WHERE a = :1 AND b = :2", {":a", "?"}},
      {"BEGIN :r := f(:x, ?); END;", "BEGIN :1 := f(:2, :3); END;", {":r", ":x", "?"}},
      {"UPDATE t SET a = ':x' WHERE b = :b", "UPDATE t SET a = ':x' WHERE b = :1", {":b"}},
      {"SELECT \"a:b\" FROM t -- :c\nWHERE d = &d /* :e */", "SELECT \"a:b\" FROM t -- :c\nWHERE d = :1 /* :e */",
       {"&d"}},
      {"SELECT 'it''s :x' FROM t WHERE k = ?", "SELECT 'it''s :x' FROM t WHERE k = :1", {"?"}},
      {"x := 1", "x := 1", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    GXPtr<IGXValList> markers;
    // The text is rewritten in place, which is why each case works on its own copy.
    ASSERT_EQ(ResolveORCLParams(&text, markers.put()), GX_OK);
    EXPECT_EQ(text, c.out);
    // A null list counts as zero markers, so a text without any, such as "x := 1", may come back
    // with no list at all.
    EXPECT_EQ(markers ? markers->GetCount() : 0u, c.markers.size());
    // The list's keys are the numbers written into the text, counted from 1: for "a = :a AND b =
    // ?" key "1" holds ":a" and key "2" holds "?".
    for (size_t i = 0; i < c.markers.size(); ++i)
      EXPECT_EQ(Marker(markers.get(), std::to_string(i + 1).c_str()), c.markers[i]);
  }
  std::string text = "a = :a";
  EXPECT_EQ(ResolveORCLParams(&text, nullptr), 0x80240014u);
}

// Blanks around the call survive, hence the double spaces: "{call p(:1, :2)}" keeps the one after
// the keyword behind that of "BEGIN ". A marker before the equals sign becomes the target of an
// assignment, and a brace inside quotes does not end the escape. Text that does not start with a
// brace passes with GX_OK.
TEST(OrclSqlText, CallEscapesBecomeBlocks) {
  struct Case {
    const char* in;
    HRESULT result;
    const char* out;
  } cases[] = {
      {"{call p(:1, :2)}", GX_OK, "BEGIN  p(:1, :2);END;"},
      {" { ? = CALL f(?) } ", GX_OK, "BEGIN ? :=  f(?) ;END;"},
      {"{:1 = call f(:2)}", GX_OK, "BEGIN :1 :=  f(:2);END;"},
      {"{call p('}')}", GX_OK, "BEGIN  p('}');END;"},
      {"SELECT 1 FROM DUAL", GX_OK, "SELECT 1 FROM DUAL"},
      {"SELECT '{' FROM DUAL", GX_OK, "SELECT '{' FROM DUAL"},
      {"{exec p}", 0x80240001, "{exec p}"},
      {"{call p(1)", 0x80240001, "{call p(1)"},
      {"{? call p}", 0x80240001, "{? call p}"},
      {"{call p} DROP TABLE t", 0x80240001, "{call p} DROP TABLE t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text = c.in;
    EXPECT_EQ(ODBCToORCLQuery(&text), c.result);
    // Compared after refusals too: a text that is not accepted must come back exactly as it was.
    EXPECT_EQ(text, c.out);
  }
}

// The value only borrows the text, so the text has to outlive it. The cast is there because
// pstrVal is not const; these values are never passed to GXVALClear.
tagGXVAL Text(const char* s) {
  tagGXVAL v{};
  v.vt = GXVT_STR;
  v.pstrVal = const_cast<char*>(s);
  return v;
}

TEST(OrclValues, ValuesBecomeBindBuffersAndComeBack) {
  // A long text is bound whole, with its terminator.
  const std::string longText(5000, 'x');
  // One bind is filled again and again below, so each call has to replace the fields that the
  // previous value left.
  GXORCLBind bind;
  ASSERT_EQ(SetParamVals(Text(longText.c_str()), &bind), GX_OK);
  EXPECT_EQ(bind.type, GXOCI_VARCHAR2);
  // The length leaves the terminator out while the buffer has room for it: 5000 against at least
  // 5001. The std::string built from the buffer relies on that terminator to find its end.
  EXPECT_EQ(bind.length, 5000);
  EXPECT_GE(bind.bufferSize, 5001);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bind.buffer.data())), longText);
  tagGXVAL null{};
  null.vt = GXVT_NULL;
  ASSERT_EQ(SetParamVals(null, &bind), GX_OK);
  // An indicator of -1 is how Oracle's call interface marks a NULL, whatever the buffer holds.
  EXPECT_EQ(bind.indicator, -1);
  tagGXVAL i4{};
  i4.vt = GXVT_I4;
  i4.lVal = -7;
  ASSERT_EQ(SetParamVals(i4, &bind), GX_OK);
  EXPECT_EQ(bind.type, GXOCI_INTEGER);
  EXPECT_EQ(bind.length, 4);
  tagGXVAL ptr{};
  ptr.vt = GXVT_PTR;
  EXPECT_EQ(SetParamVals(ptr, &bind), 0x80240011u);

  // DATE round trips at the years 1 and 9999; fields out of range are refused.
  struct DateCase {
    const char* text;
    HRESULT result;
    const char* back;
  } dates[] = {
      {"{ts '0001-01-01 00:00:00'}", GX_OK, "0001-01-01 00:00:00"},
      {"{ts '9999-12-31 23:59:59'}", GX_OK, "9999-12-31 23:59:59"},
      {"{TS '2000-02-29 13:05:09'}", GX_OK, "2000-02-29 13:05:09"},
      {"{ts '2000-13-01 00:00:00'}", 0x80240001, nullptr},
      {"{ts '2000-01-01 25:00:00'}", 0x80240001, nullptr},
      {"{ts '2000-01-01 00:00:00'", 0x80240001, nullptr},
  };
  for (const DateCase& d : dates) {
    SCOPED_TRACE(d.text);
    GXORCLBind b;
    ASSERT_EQ(SetParamVals(Text(d.text), &b), d.result);
    // Refused rows carry no text to compare, and their bind is not looked at.
    if (!d.back) continue;
    EXPECT_EQ(b.type, GXOCI_DATE);
    tagGXVAL back{};
    // Oracle's internal DATE is seven bytes, one each for century, year, month, day, hour, minute
    // and second, so the length is fixed.
    ASSERT_EQ(GetParamVals(b.buffer.data(), 7, GXOCI_DATE, &back), GX_OK);
    EXPECT_STREQ(back.pstrVal, d.back);
    GXVALClear(&back);
    // The conversion works in place and its result is longer than its input: 7 bytes go in and 16
    // come out. The buffer is therefore sized for the result, and length carries both numbers.
    uint8_t buffer[16];
    std::memcpy(buffer, b.buffer.data(), 7);
    unsigned int length = 7;
    ASSERT_EQ(orcl::SQLCDataToGXData(GXOCI_DATE, buffer, sizeof buffer, &length), GX_OK);
    EXPECT_EQ(length, 16u);
  }
  // One byte less than the 16 needed has to be refused, not filled in part.
  uint8_t small[15] = {};
  unsigned int length = 7;
  EXPECT_EQ(orcl::SQLCDataToGXData(GXOCI_DATE, small, sizeof small, &length), 0x80240001u);

  tagGXVAL back{};
  const char padded[] = "abc   ";
  ASSERT_EQ(GetParamVals(reinterpret_cast<const uint8_t*>(padded), 6, GXOCI_VARCHAR2, &back), GX_OK);
  // Trailing blanks are cut on the way back: six bytes go in and "abc" comes out.
  EXPECT_STREQ(back.pstrVal, "abc");
  GXVALClear(&back);
  EXPECT_EQ(GetParamVals(reinterpret_cast<const uint8_t*>(padded), 6, 99, &back), 0x8024000Du);
}

TEST(OrclValues, TypeMaps) {
  EXPECT_EQ(orcl::SQLTypeToDBType(GXOCI_VARCHAR2), GXDT_TEXT);
  EXPECT_EQ(orcl::SQLTypeToDBType(GXOCI_FLOAT), GXDT_DOUBLE);
  EXPECT_EQ(orcl::SQLTypeToDBType(GXOCI_DATE), GXDT_DATETIME);
  EXPECT_EQ(orcl::SQLTypeToDBType(GXOCI_LONG_RAW), GXDT_BINARY);
  // NUMBER has no single answer from its type code alone; the describe test below shows a column
  // of it reported as FLOAT.
  EXPECT_EQ(orcl::SQLTypeToDBType(GXOCI_NUMBER), GXDT_NONE);
  EXPECT_EQ(orcl::SQLTypeToSQLCType(GXOCI_VARRAW), 23);
  // In java.sql.Types -5 is BIGINT, 93 TIMESTAMP and -1 LONGVARCHAR. The first has no counterpart
  // and gives 0; the others give Oracle's codes for DATE (12) and VARCHAR2 (1).
  EXPECT_EQ(orcl::JDBCTypeToSQLType(-5), 0);
  EXPECT_EQ(orcl::JDBCTypeToSQLType(93), 12);
  EXPECT_EQ(orcl::JDBCTypeToSQLType(-1), 1);
}

// Only the database made by the fixture's SetUp is needed. Start is not called, so the test logs
// on by itself.
class OrclDescribe : public OrclTest {};

TEST_F(OrclDescribe, NumberCharAndLongAreNormalised) {
  lda_def lda{};
  hda_def hda{};
  // The lengths of -1 tell the call interface that the texts are null-terminated.
  ASSERT_EQ(olog(&lda, &hda, "scott", -1, "tiger", -1, "main", -1, 0), 0);
  cda_def c{};
  ASSERT_EQ(oopen(&c, &lda, nullptr, -1, -1, nullptr, -1), 0);
  ASSERT_EQ(oparse(&c, "CREATE TABLE kinds (n NUMBER, c CHAR(10), l LONG)", -1, 0, 1), 0);
  ASSERT_EQ(oexec(&c), 0);
  // The cursor that created the table is parsed again with the query; the describe below works
  // without executing it.
  ASSERT_EQ(oparse(&c, "SELECT n, c, l FROM kinds", -1, 0, 1), 0);
  // A NUMBER without precision becomes an 8-byte FLOAT, CHAR(10) a VARCHAR2 of 10 + 1 bytes, and
  // LONG gets the largest int32_t as its size. The names are in capitals because Oracle folds
  // unquoted ones.
  struct Expect {
    int16_t type;
    int32_t size;
    const char* name;
  } expected[] = {{GXOCI_FLOAT, 8, "N"}, {GXOCI_VARCHAR2, 11, "C"}, {GXOCI_LONG, 0x7fffffff, "L"}};
  for (int i = 0; i < 3; ++i) {
    GXORCLColumnDesc d;
    ASSERT_EQ(DSORCLDescribeColumn(&c, i + 1, &d), GX_OK);
    EXPECT_EQ(d.type, expected[i].type) << i;
    EXPECT_EQ(d.size, expected[i].size) << i;
    EXPECT_EQ(d.name, expected[i].name);
  }
  GXORCLColumnDesc d;
  // Positions count from 1, so 4 is just past the last of the three columns.
  EXPECT_EQ(DSORCLDescribeColumn(&c, 4, &d), 0x8024000Du);
  // The cursor is closed before the logon it was opened on ends.
  oclose(&c);
  ologof(&lda);
}

}  // namespace
}  // namespace orcltest
