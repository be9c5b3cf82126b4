// The type maps of the Sybase drivers, as one table each.
#include <gtest/gtest.h>

#include <cstring>

#include <vector>

#include "syb2_types.h"
#include "syb_types.h"

namespace {

// Checks conversions that need no server, most of them from tables of input and expected output.
// They cover maps between numeric type codes, the bind format made from a server's column format,
// a datetime turned into a date record, the rewriting of date escapes, and the search for a
// query's single table. The datetime test alone allocates a client-library context, which it drops
// at its end.
TEST(Syb2Types, ClientLibraryTypesToKindsAndHeldTypes) {
  struct Case {
    int type, kind, held;
  } cases[] = {
      {0, 7, 0},   {1, 1, 1},   {2, 7, 0},   {3, 1, 1},   {4, 7, 0},   {5, 1, 1},   {6, 6, 6},
      {7, 6, 7},   {8, 6, 8},   {9, 5, 9},   {10, 5, 10}, {11, 6, 8},  {12, 2, 12}, {13, 2, 12},
      {14, 5, 9},  {15, 5, 9},  {16, 5, 10}, {17, 5, 10}, {18, 7, 0},  {19, 1, 1},  {20, 0, 0},
      {-1, 0, 0},  {99, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Codes with no mapping, such as -1, 20 and 99, give 0 for both. A held type of 0 alone does
    // not mean that, since type 2 is held as 0 but has kind 7.
    EXPECT_EQ(SQLTypeToDBType(c.type), c.kind);
    EXPECT_EQ(SQLTypeToSQLCType(c.type), c.held);
  }
  const int held[][2] = {{0, 7}, {1, 1}, {10, 5}, {12, 2}, {20, 6}, {8, 0}, {9, 0}, {-4, 0}};
  // This map is not a shortcut for the first one: type 8 has kind 6 and is held as 8, yet held
  // type 8 gives 0 here.
  for (const auto& h : held) EXPECT_EQ(SQLCTypeToDBType(h[0]), h[1]) << h[0];
}

TEST(Syb2Types, CatalogueTypesToJdbcTypes) {
  const long cases[][2] = {{34, -4}, {35, -1}, {37, -3},  {38, 4},   {56, 4},  {39, 12}, {45, -2},
                           {47, 1},  {48, -6}, {50, -7},  {52, 5},   {55, 3},  {60, 3},  {106, 3},
                           {110, 3}, {122, 3}, {58, 93},  {61, 93},  {111, 93}, {59, 7}, {62, 6},
                           {109, 6}, {63, 2},  {108, 2},  {0, 0},    {36, 0},  {123, 0}, {-1, 0}};
  // Several catalogue types share one result, for example 55, 60 and 106 all give 3, so the map
  // cannot be reversed. A type it does not know gives 0.
  for (const auto& c : cases) EXPECT_EQ(ConvertSybaseToJDBCType(c[0]), c[1]) << c[0];
}

TEST(Syb2Types, BindFormatsOfServerFormats) {
  struct Case {
    int type;
    CS_INT length;
    int result, bound, format;
    CS_INT boundLength, precision;
  } cases[] = {
      {CS_VARCHAR_TYPE, 30, 0, CS_CHAR_TYPE, 1, 31, 30},
      {CS_CHAR_TYPE, 100000, 0, CS_CHAR_TYPE, 1, 65536, 65535},  // at most 65,535 and its terminator
      {CS_IMAGE_TYPE, 16, 0, CS_BINARY_TYPE, 2, 16, 7},
      {CS_TINYINT_TYPE, 1, 0, CS_INT_TYPE, 0, 4, 7},
      {CS_BIT_TYPE, 1, 0, CS_INT_TYPE, 0, 4, 7},
      {CS_MONEY4_TYPE, 4, 0, CS_FLOAT_TYPE, 0, 8, 7},
      {CS_NUMERIC_TYPE, 35, 0, CS_FLOAT_TYPE, 0, 8, 7},
      {CS_DATETIME4_TYPE, 4, 0, CS_DATETIME_TYPE, 0, 4, 7},
      {20, 8, 13, -1, 0, 8, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CS_DATAFMT from{};
    from.datatype = c.type;
    from.maxlength = c.length;
    from.precision = 7;
    from.scale = 2;
    // Set to a nonzero value so that the 0 expected below shows the status is not copied from the
    // server's format.
    from.status = 0x30;
    CS_DATAFMT to{};
    to.datatype = -1;
    to.format = 9;
    // Type 20 is refused with 13, yet its format, length, precision and scale are still filled in,
    // so only the result and the datatype of -1 mark the refusal.
    EXPECT_EQ(syb2::SQLFmtToCFmt(from, &to), c.result);
    EXPECT_EQ(to.datatype, c.bound);
    EXPECT_EQ(to.format, c.format);
    // Character data gets one byte more for its terminator, 30 becoming 31, while the image keeps
    // its 16. A one-byte tinyint is widened to 4.
    EXPECT_EQ(to.maxlength, c.boundLength);
    // Character types carry their length as precision, 30 for the varchar; the others keep the 7
    // set above.
    EXPECT_EQ(to.precision, c.precision);
    EXPECT_EQ(to.scale, 2);
    EXPECT_EQ(to.status, 0);
  }
}

TEST(Syb2Types, ADatetimeBecomesADateRecord) {
  CS_CONTEXT* context = nullptr;
  ASSERT_EQ(cs_ctx_alloc(CS_VERSION_100, &context), CS_SUCCEED);
  // 2000-01-02 03:04:05.250: days since 1900-01-01, three-hundredths of a
  // second since midnight.
  const CS_DATETIME when{36525, (3 * 3600 + 4 * 60 + 5) * 300 + 75};
  uint8_t data[16] = {};
  std::memcpy(data, &when, sizeof when);
  unsigned int length = sizeof data;
  // The conversion works in place: 8 bytes go in and a 16-byte record comes out, so the buffer
  // must be larger than its input. The length is the room on entry and the size used on return.
  ASSERT_EQ(SQLCDataToGXData(nullptr, context, 12, data, &length), GX_OK);
  tagGXDATETIME t;
  std::memcpy(&t, data, sizeof t);
  EXPECT_EQ(length, 16u);
  EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond}),
            std::vector<int>({2000, 1, 2, 3, 4, 5, 250}));
  // The types held as they are; anything else, or too little room, refused.
  for (int kept : {0, 1, 8, 10}) EXPECT_EQ(SQLCDataToGXData(nullptr, context, kept, data, &length), GX_OK) << kept;
  // Enough for the datetime that goes in but not for the 16-byte record that replaces it.
  unsigned int small = 8;
  EXPECT_EQ(SQLCDataToGXData(nullptr, context, 12, data, &small), 0x80240001u);
  EXPECT_EQ(SQLCDataToGXData(nullptr, context, 99, data, &length), 0x80240001u);
  // Without a context to crack it in.
  std::memcpy(data, &when, sizeof when);
  // The earlier calls changed the buffer and may change the length, so both are set afresh.
  length = sizeof data;
  EXPECT_EQ(SQLCDataToGXData(nullptr, nullptr, 12, data, &length), GXE_NOTAVAILABLE);
  cs_ctx_drop(context);
}

}  // namespace

#include "syb2_sql_text.h"

namespace {

TEST(Syb2SqlText, DateEscapesBecomeLiterals) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"SELECT * FROM t WHERE d = {d '1999-12-31'}", "SELECT * FROM t WHERE d = '1999-12-31 00:00:00'"},
      {"x = {t '10:20:30'} AND y = 1", "x = '10:20:30' AND y = 1"},
      {"{ts '2000-01-02 03:04:05.250'}", "'2000-01-02 03:04:05'"},
      {"SELECT {fn now()}", "SELECT fn now()}"},  // another escape's brace left out
      {"a = {d '2001-02-03'", "a = '2001-02-03 00:00:00'"},  // to the end without a '}'
      {"no escapes at all", "no escapes at all"},
      {"", ""},
  };
  for (const Case& c : cases) {
    // The old content must be replaced, not added to, which the empty input shows as well.
    std::string out = "old";
    // A date gains midnight, a time stays as it is, and a timestamp loses its fraction:
    // 03:04:05.250 becomes 03:04:05.
    syb2::EscapeSql(c.in, &out);
    EXPECT_EQ(out, c.out) << c.in;
  }
}

}  // namespace

namespace {

TEST(Syb2SqlText, TheOneTableOfASimpleQuery) {
  struct Case {
    const char* sql;
    const char* table;
  } cases[] = {
      {"SELECT * FROM orders HOLDLOCK WHERE id = 1", "orders"},
      {"select a, b from emp e where e.a = 1", "emp"},  // a list with blanks, an alias
      {"SELECT a FROM t INDEX t_pk PREFETCH 16 MRU ORDER BY a", "t"},
      {"SELECT a FROM t PARALLEL 4 WHERE a > 0", "t"},
      {"SELECT a FROM\tt", "t"},
      {"SELECT * FROM t, u", ""},
      {"SELECT * FROM t ,u", ""},
      {"SELECT * FROM t x, u y WHERE x.a = y.a", ""},  // a join after an alias
      {"SELECT * FROM t INDEX a,b", ""},
      {"UPDATE t SET a = 1", ""},
      {"SELECT 1", ""},
      {"", ""},
  };
  // An empty result means that no single table was found. Commas in the column list do no harm,
  // but one after the table name does, even inside an index hint such as "INDEX a,b".
  for (const Case& c : cases) EXPECT_EQ(syb2::GetSybTableName(c.sql), c.table) << c.sql;
}

}  // namespace
