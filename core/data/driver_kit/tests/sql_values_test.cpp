// The literals AppendValue writes for each type and database, the quoting
// that keeps a value a value, and the in-place helpers.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_kit/sql_values.h"

namespace {

// The text starts as "<", so an expected "<NULL" shows that AppendValue appends instead of
// overwriting, and a bare "<" shows that a refused value left nothing behind. The result code is
// checked here, so callers compare only the text.
std::string Literal(int type, const void* data, long length, int32_t kind = GX_DBMS_UNKNOWN, char quote = '\'',
                    HRESULT expected = GX_OK) {
  std::string out = "<";
  EXPECT_EQ(AppendValue(&out, type, data, length, kind, quote), expected);
  return out;
}

TEST(SqlValues, LiteralsOfEachTypeAndDatabase) {
  const int32_t seven = -7;
  // The largest 16-bit number, which would print as -1.000000 if the two bytes were read as
  // signed.
  const uint16_t u16 = 65535;
  const double pi = 3.25;
  // The leading zero byte must come out as 00: binary data may hold a NUL, which a text may not.
  const unsigned char bytes[] = {0x00, 0xAB, 0x10};
  // One value serves the date, time and timestamp cases. Its 250 milliseconds show which forms
  // keep the fraction: the default one ends in .250, those of Informix and Oracle stop at the
  // second.
  const tagGXDATETIME when{1999, 12, 31, 23, 59, 58, 250, -1};
  struct Case {
    const char* name;
    std::string got, want;
  } cases[] = {
      {"null of any type", Literal(GX_SQL_DATE, nullptr, GX_VALUE_NULL), "<NULL"},
      {"integer", Literal(GX_SQL_INTEGER, &seven, 4), "<-7"},
      {"long data", Literal(GX_SQL_LONGVARCHAR, "x", 1), "<?"},
      {"binary", Literal(GX_SQL_VARBINARY, bytes, 3), "<0x00ab10"},
      {"binary on Oracle", Literal(GX_SQL_BINARY, bytes, 3, GX_DBMS_ORACLE), "<HEXTORAW('00ab10')"},
      {"empty binary on Oracle", Literal(GX_SQL_BINARY, bytes, 0, GX_DBMS_ORACLE), "<HEXTORAW('')"},
      {"text", Literal(GX_SQL_VARCHAR, "O'Brien", 7), "<'O''Brien'"},
      {"text on Informix doubles too", Literal(GX_SQL_CHAR, "a'", 2, GX_DBMS_INFORMIX), "<'a'''"},
      {"hostile text", Literal(GX_SQL_VARCHAR, "'); DROP TABLE t; --", 20), "<'''); DROP TABLE t; --'"},
      {"another quote", Literal(GX_SQL_VARCHAR, "a\"b'", 4, 0, '"'), "<\"a\"\"b'\""},
      {"empty text", Literal(GX_SQL_VARCHAR, "", GX_VALUE_EMPTY), "<''"},
      {"16-bit numeric", Literal(GX_SQL_NUMERIC, &u16, 2), "<65535.000000"},
      {"double", Literal(GX_SQL_DOUBLE, &pi, 8), "<3.250000"},
      {"date", Literal(GX_SQL_DATE, &when, 16), "<{d '1999-12-31'}"},
      {"date on Oracle", Literal(GX_SQL_DATE, &when, 16, GX_DBMS_ORACLE), "<TO_DATE('1999-12-31','YYYY-MM-DD')"},
      {"time on Access", Literal(GX_SQL_TIME, &when, 16, GX_DBMS_ACCESS), "<'23:59:58'"},
      {"timestamp", Literal(GX_SQL_TIMESTAMP, &when, 16), "<{ts '1999-12-31 23:59:58.250'}"},
      {"timestamp on Informix", Literal(GX_SQL_TIMESTAMP, &when, 16, GX_DBMS_INFORMIX),
       "<{ts '1999-12-31 23:59:58'}"},
      {"timestamp on Oracle", Literal(GX_SQL_TIMESTAMP, &when, 16, GX_DBMS_ORACLE),
       "<TO_DATE('1999-12-31 23:59:58','YYYY-MM-DD HH24:MI:SS')"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;
}

TEST(SqlValues, ValuesWithoutAFaithfulLiteralAreRefused) {
  // Each value has one field just past its limit and the others in range, so a refusal can only
  // come from that field.
  const tagGXDATETIME year10000{10000, 1, 1, 0, 0, 0, 0, 0}, month13{2000, 13, 1, 0, 0, 0, 0, 0},
      hour24{2000, 1, 1, 24, 0, 0, 0, 0};
  const int64_t big = 1;
  EXPECT_EQ(Literal(GX_SQL_DATE, &year10000, 16, 0, '\'', GXE_VALUE_RANGE), "<");
  EXPECT_EQ(Literal(GX_SQL_DATE, &month13, 16, 0, '\'', GXE_VALUE_RANGE), "<");
  EXPECT_EQ(Literal(GX_SQL_TIME, &hour24, 16, 0, '\'', GXE_VALUE_RANGE), "<");
  EXPECT_EQ(Literal(GX_SQL_DATE, &hour24, 16), "<{d '2000-01-01'}");  // a date reads no hour
  // The length of 10 counts the NUL and the eight characters after it. The refusal must come from
  // looking at all ten bytes, since a C string read would stop after "a".
  EXPECT_EQ(Literal(GX_SQL_VARCHAR, "a\0' OR 1=1", 10, 0, '\'', GXE_NOTAVAILABLE), "<");
  EXPECT_EQ(Literal(GX_SQL_BIGINT, &big, 8, 0, '\'', GXE_VALUE_NOTYPE), "<");
  // The year is out of range here too, but the length of 8 is too short for the structure and is
  // reported first, before any field is judged.
  EXPECT_EQ(Literal(GX_SQL_DATE, &year10000, 8, 0, '\'', GXE_NOTAVAILABLE), "<");
}

TEST(SqlValues, ReplaceKeywordKeepsTheLengthAndTheLiterals) {
  std::string sql = "select a from t where b = 'select' and c = \"Select\" SELECT";
  const size_t length = sql.size();
  // SEL is three characters shorter than SELECT, so three blanks follow it, next to the blank that
  // was there already.
  ASSERT_EQ(ReplaceKeyword(&sql, "SELECT", "SEL"), GX_OK);
  EXPECT_EQ(sql, "SEL    a from t where b = 'select' and c = \"Select\" SEL   ");
  EXPECT_EQ(sql.size(), length);
  // The keyword does occur in the text by now, so it is the longer replacement that is refused.
  EXPECT_EQ(ReplaceKeyword(&sql, "SEL", "SELECT"), GXE_VALUE_NOTYPE);
  EXPECT_EQ(ReplaceKeyword(nullptr, "a", "b"), GXE_NOTAVAILABLE);
  // The doubled quote does not end the literal, so FROM still lies inside it and stays.
  std::string quoted = "x = 'it''s FROM'";
  ASSERT_EQ(ReplaceKeyword(&quoted, "FROM", "F"), GX_OK);
  EXPECT_EQ(quoted, "x = 'it''s FROM'");
}

TEST(SqlValues, OdbcDateStructuresBecomeDateTimes) {
  struct {
    short cType;
    std::vector<uint16_t> words;
    tagGXDATETIME want;
  } cases[] = {
      {GX_C_DATE, {1999, 12, 31}, {1999, 12, 31, -1, -1, -1, -1, -1}},
      {GX_C_TIME, {23, 59, 58}, {0, 0, 0, 23, 59, 58, 0, -1}},
      // fraction 250,000,000 ns as two little-endian 16-bit words
      {GX_C_TYPE_TIMESTAMP, {2024, 2, 29, 7, 8, 9, 0xB280, 0x0EE6}, {2024, 2, 29, 7, 8, 9, 250, -1}},
  };
  for (const auto& c : cases) {
    // Sixteen bytes hold the longest source structure, eight words, as well as the result written
    // over it. A date fills only six of them, and the -1 fields expected after it must come from
    // the conversion.
    unsigned char data[16] = {};
    std::memcpy(data, c.words.data(), c.words.size() * 2);
    unsigned int length = sizeof data;
    ASSERT_EQ(SQLCDataToGXData(c.cType, data, &length), GX_OK);
    EXPECT_EQ(length, 16u);
    tagGXDATETIME d;
    std::memcpy(&d, data, sizeof d);
    // The whole structure is compared at once, so a wrong field fails the case even when the
    // message does not print it.
    EXPECT_EQ(std::memcmp(&d, &c.want, sizeof d), 0) << c.cType << ": " << d.year << " " << d.millisecond;
  }
  unsigned char data[16] = {1, 2};
  // One byte under the minimum, with a C type that is otherwise accepted.
  unsigned int length = 15;
  EXPECT_EQ(SQLCDataToGXData(GX_C_DATE, data, &length), GXE_VALUE_RANGE);
  // Full room again, so the two calls below are decided by the C type alone.
  length = 16;
  EXPECT_EQ(SQLCDataToGXData(GX_C_CHAR, data, &length), GX_OK);
  EXPECT_EQ(data[0], 1);
  EXPECT_EQ(SQLCDataToGXData(-99, data, &length), GXE_VALUE_RANGE);
}

}  // namespace
