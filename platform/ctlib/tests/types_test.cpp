// Formats from declared types (every type 0-19), the bind types the
// drivers use on each, and the CS-Library conversions.
#include <cmath>

#include "ct_fixture.h"

namespace ct_test {
namespace {

// Checks how column types are described, how stored values reach bound variables, and how
// cs_convert and cs_dt_crack treat values at their limits. The fetch tests share one cycle on
// cmd_: SelectRow sends a query and stops at its row result, the test describes, binds, fetches or
// reads it in pieces, and Finish cancels what is left. Finish has to come before the next
// SelectRow, because the command still has results pending. The conversion test needs no query and
// works on local buffers with the context alone.
class TypesTest : public ConnectedTest {
 protected:
  // Selects one expression and leaves its row result current.
  void SelectRow(const std::string& sql) {
    // The fatal assertions return without a value, which is why this helper is void.
    ASSERT_EQ(ct_command(cmd_, CS_LANG_CMD, sql.c_str(), CS_NULLTERM, CS_UNUSED), CS_SUCCEED);
    ASSERT_EQ(ct_send(cmd_), CS_SUCCEED);
    CS_INT type = 0;
    ASSERT_EQ(ct_results(cmd_, &type), CS_SUCCEED);
    ASSERT_EQ(type, CS_ROW_RESULT);
  }

  // Drops the rest of the current results, including rows not fetched, so that cmd_ can send
  // again.
  void Finish() { ct_cancel(nullptr, cmd_, CS_CANCEL_ALL); }

};

// Column ci is declared with the type whose number is i, and the tests below rely on that order.
// Only c11 is declared not null.
const char* kAllTypes =
    "create table ty (c0 char(10), c1 binary(4), c2 long varchar, c3 long varbinary, c4 text, c5 image,"
    " c6 tinyint, c7 smallint, c8 int, c9 real, c10 float, c11 bit not null, c12 datetime, c13 smalldatetime,"
    " c14 money, c15 smallmoney, c16 numeric(10,2), c17 decimal(12,4), c18 varchar(30), c19 varbinary(8))";

TEST_F(TypesTest, EveryDeclaredTypeHasItsFormat) {
  Run(con_, kAllTypes);
  SelectRow("select * from ty");
  CS_INT n = 0;
  ASSERT_EQ(ct_res_info(cmd_, CS_NUMDATA, &n, CS_UNUSED, nullptr), CS_SUCCEED);
  // A fatal check, since the loop and the lengths table assume exactly twenty columns.
  ASSERT_EQ(n, 20);
  // Lengths in type order. Declared sizes show up for c0, c1, c18 and c19; numeric and decimal
  // report 35, the size of a whole CS_NUMERIC, whatever their precision.
  const CS_INT lengths[20] = {10, 4, 32768, 32768, 32768, 32768, 1, 2, 4, 4, 8, 1, 8, 4, 8, 4, 35, 35, 30, 8};
  for (CS_INT i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    CS_DATAFMT f;
    // Items are numbered from 1, so column ci is item i + 1.
    ASSERT_EQ(ct_describe(cmd_, i + 1, &f), CS_SUCCEED);
    EXPECT_EQ(f.datatype, i);  // column ci was declared with type i
    EXPECT_EQ(f.maxlength, lengths[i]);
    // The name is taken by its length, so the check does not depend on a terminator.
    EXPECT_EQ(std::string(f.name, static_cast<size_t>(f.namelen)), "c" + std::to_string(i));
    EXPECT_EQ((f.status & CS_CANBENULL) != 0, i != 11);
  }
  CS_DATAFMT f;
  // Item 17 is c16, declared numeric(10,2).
  ct_describe(cmd_, 17, &f);
  EXPECT_EQ(f.precision, 10);
  EXPECT_EQ(f.scale, 2);
  // Programs built against these structures depend on their exact sizes, so a change in packing or
  // field types must show here.
  EXPECT_EQ(sizeof(CS_NUMERIC), 35u);
  EXPECT_EQ(sizeof(CS_IODESC), 472u);
  Finish();
}

// What the drivers bind: character types as CS_CHAR, binary as CS_BINARY,
// whole numbers as CS_INT, other numbers as CS_FLOAT, dates as CS_DATETIME.
TEST_F(TypesTest, DeclaredTypeByBindType) {
  Run(con_, kAllTypes);
  Run(con_,
      "insert into ty values ('abc', x'0aff', 'long text', x'00010203', 'some text', x'ff00', 200, -300, 70000,"
      " 1.5, 2.25, 1, '2001-02-03 04:05:06.789', '2001-02-03 04:05:40', 12.34567, -1.5, 123.456, 99.99999,"
      " 'varying', x'deadbeef')");
  struct Case {
    int column;
    CS_INT bind;
    std::string text;   // CS_CHAR and CS_BINARY (as hex)
    double number;      // CS_INT and CS_FLOAT
  };
  // Expected values are those left after the column's own rounding. Money keeps four places, so
  // 12.34567 becomes 12.3457; numeric(10,2) turns 123.456 into 123.46; decimal(12,4) turns
  // 99.99999 into 100. In c12, .789 s is 236.7 ticks of 1/300 s, rounded to 237, which reads as
  // 790 ms. In c13, 04:05:40 rounds to the minute 04:06.
  const Case cases[] = {
      {0, CS_CHAR_TYPE, "abc", 0},          {1, CS_BINARY_TYPE, "0aff", 0},
      {2, CS_CHAR_TYPE, "long text", 0},    {3, CS_BINARY_TYPE, "00010203", 0},
      {18, CS_CHAR_TYPE, "varying", 0},     {19, CS_BINARY_TYPE, "deadbeef", 0},
      {1, CS_CHAR_TYPE, "0aff", 0},         {8, CS_CHAR_TYPE, "70000", 0},
      {6, CS_INT_TYPE, "", 200},            {7, CS_INT_TYPE, "", -300},
      {8, CS_INT_TYPE, "", 70000},          {11, CS_INT_TYPE, "", 1},
      {9, CS_FLOAT_TYPE, "", 1.5},          {10, CS_FLOAT_TYPE, "", 2.25},
      {14, CS_FLOAT_TYPE, "", 12.3457},     {15, CS_FLOAT_TYPE, "", -1.5},
      {16, CS_FLOAT_TYPE, "", 123.46},      {17, CS_FLOAT_TYPE, "", 100.0},
      {14, CS_CHAR_TYPE, "12.3457", 0},     {16, CS_CHAR_TYPE, "123.46", 0},
      {12, CS_CHAR_TYPE, "2001-02-03 04:05:06.790", 0},
      {13, CS_CHAR_TYPE, "2001-02-03 04:06:00.000", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("c" + std::to_string(c.column) + " as type " + std::to_string(c.bind));
    // Each case selects a single column, so the bind below is always to item 1.
    SelectRow("select c" + std::to_string(c.column) + " from ty");
    unsigned char buf[64] = {};
    CS_INT copied = 0;
    CS_SMALLINT ind = 0;
    CS_DATAFMT f = Format(c.bind, sizeof buf);
    ASSERT_EQ(ct_bind(cmd_, 1, &f, buf, &copied, &ind), CS_SUCCEED);
    CS_INT rows = 0;
    ASSERT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, &rows), CS_SUCCEED);
    EXPECT_EQ(ind, 0);
    if (c.bind == CS_CHAR_TYPE) {
      // The text is cut by the copied length, as this bind does not ask for a terminator.
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(copied)), c.text);
    } else if (c.bind == CS_BINARY_TYPE) {
      std::string hex;
      char two[3];
      // The comma joins both calls into one loop body, so each byte is formatted and appended in
      // turn; two holds two digits and the terminator.
      for (CS_INT i = 0; i < copied; ++i) std::snprintf(two, sizeof two, "%02x", buf[i]), hex += two;
      EXPECT_EQ(hex, c.text);
    } else if (c.bind == CS_INT_TYPE) {
      CS_INT v;
      // The byte buffer promises no alignment for a number, so the value is copied out instead of
      // read through a cast pointer.
      std::memcpy(&v, buf, 4);
      EXPECT_EQ(v, static_cast<CS_INT>(c.number));
      EXPECT_EQ(copied, 4);
    } else {
      CS_FLOAT v;
      std::memcpy(&v, buf, 8);
      // 12.3457 has no exact binary form, hence a tolerance. It is still far below the 0.00003 by
      // which an unrounded 12.34567 would differ.
      EXPECT_NEAR(v, c.number, 1e-9);
    }
    Finish();
  }

  // Datetimes as the drivers read them: CS_DATETIME cracked by cs_dt_crack.
  for (int column : {12, 13}) {
    SelectRow("select c" + std::to_string(column) + " from ty");
    CS_DATETIME dt{};
    CS_DATAFMT f = Format(CS_DATETIME_TYPE, sizeof dt);
    ASSERT_EQ(ct_bind(cmd_, 1, &f, &dt, nullptr, nullptr), CS_SUCCEED);
    ASSERT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
    CS_DATEREC rec;
    ASSERT_EQ(cs_dt_crack(ctx_, CS_DATETIME_TYPE, &dt, &rec), CS_SUCCEED);
    EXPECT_EQ(rec.dateyear, 2001);
    EXPECT_EQ(rec.datemonth, 1);  // months count from 0
    EXPECT_EQ(rec.datedmonth, 3);
    EXPECT_EQ(rec.datehour, 4);
    // c13 was stored rounded up from 04:05:40, so it has minute 6 and no seconds, while c12 keeps
    // minute 5 and second 6.
    EXPECT_EQ(rec.dateminute, column == 12 ? 5 : 6);
    EXPECT_EQ(rec.datesecond, column == 12 ? 6 : 0);
    EXPECT_EQ(rec.datemsecond, column == 12 ? 790 : 0);  // 1/300 s ticks
    EXPECT_EQ(rec.datedweek, 6);  // a Saturday
    // The day of the year counts from 1, unlike the month: 31 days of January plus 3 is 34.
    EXPECT_EQ(rec.datedyear, 34);
    Finish();
  }

  // Out of range or not a number: the row fails, the value reads as NULL.
  Run(con_, "create table bad (v varchar(10))");
  Run(con_, "insert into bad values ('xyz')");
  SelectRow("select v from bad");
  CS_INT v = 7;
  CS_SMALLINT ind = 0;
  CS_DATAFMT f = Format(CS_INT_TYPE, 4);
  ct_bind(cmd_, 1, &f, &v, nullptr, &ind);
  EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_ROW_FAIL);
  EXPECT_EQ(ind, -1);
  // The failed row reports exactly one client message.
  EXPECT_EQ(TakeMessages(con_).client.size(), 1u);
  Finish();
}

// A fetch copies a stored value as it is only when it already has the bind
// type's form; SQLite keeps any value in any column, and every other one goes
// through the conversion (or fails the row) exactly as before.
TEST_F(TypesTest, StoredValuesOfAnotherFormAreConverted) {
  Run(con_, "create table mixed (i int, f float, s varchar(20))");
  struct Case {
    const char* column;
    const char* stored;  // literal inserted into that column
    CS_INT bind;
    CS_INT maxlength;
    CS_RETCODE fetch;
    std::string value;  // CS_CHAR: the bytes; CS_INT and CS_FLOAT: the number as text
    CS_SMALLINT indicator;
  };
  // The integer rows sit around the CS_INT range: -2147483648 is its lowest value and passes,
  // 5000000000 is past its highest. A character length includes the terminator, so "abcdef" just
  // fits in 7. "abcdefg" would need 8: it is cut to six characters and a terminator, the row
  // fails, and the indicator gives the full length, 7.
  const Case cases[] = {
      {"i", "7", CS_INT_TYPE, 4, CS_SUCCEED, "7", 0},
      {"i", "5000000000", CS_INT_TYPE, 4, CS_ROW_FAIL, "", -1},  // past CS_INT
      {"i", "-2147483648", CS_INT_TYPE, 4, CS_SUCCEED, "-2147483648", 0},
      {"i", "'12 apples'", CS_INT_TYPE, 4, CS_ROW_FAIL, "", -1},  // kept as text
      {"i", "null", CS_INT_TYPE, 4, CS_SUCCEED, "", -1},
      {"f", "3", CS_FLOAT_TYPE, 8, CS_SUCCEED, "3", 0},
      {"f", "'abc'", CS_FLOAT_TYPE, 8, CS_ROW_FAIL, "", -1},
      {"s", "'abcdef'", CS_CHAR_TYPE, 7, CS_SUCCEED, std::string("abcdef") + '\0', 0},
      {"s", "'abcdefg'", CS_CHAR_TYPE, 7, CS_ROW_FAIL, std::string("abcdef") + '\0', 7},  // cut, terminated
      {"s", "x'4142'", CS_CHAR_TYPE, 10, CS_SUCCEED, std::string("4142") + '\0', 0},  // bytes in a text column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " = " + c.stored);
    // Leaves the case's own row as the only one, so the single fetch below must read it.
    Run(con_, "delete from mixed");
    Run(con_, std::string("insert into mixed (") + c.column + ") values (" + c.stored + ")");
    // Clears earlier messages, so that the count after a failed fetch covers that fetch alone.
    TakeMessages(con_);
    SelectRow(std::string("select ") + c.column + " from mixed");
    char buf[16];
    // The fill, -5 and 99 are values no case expects, so an output that the fetch leaves unwritten
    // is noticed.
    std::memset(buf, '#', sizeof buf);
    CS_INT copied = -5;
    CS_SMALLINT ind = 99;
    CS_DATAFMT f = Format(c.bind, c.maxlength, 1, c.bind == CS_CHAR_TYPE ? CS_FMT_NULLTERM : CS_FMT_UNUSED);
    ASSERT_EQ(ct_bind(cmd_, 1, &f, buf, &copied, &ind), CS_SUCCEED);
    EXPECT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), c.fetch);
    EXPECT_EQ(ind, c.indicator);
    // The largest maxlength in the table is 10 and buf has 16 bytes, so this index stays inside; a
    // longer case needs a larger buffer.
    EXPECT_EQ(buf[c.maxlength], '#');  // nothing past the element
    // There are three outcomes: a value, a failed row, and a null, which is a successful fetch
    // with indicator -1.
    if (c.fetch == CS_SUCCEED && c.indicator == 0) {
      if (c.bind == CS_CHAR_TYPE) {
        EXPECT_EQ(std::string(buf, static_cast<size_t>(copied)), c.value);
      } else if (c.bind == CS_INT_TYPE) {
        CS_INT v;
        std::memcpy(&v, buf, sizeof v);
        EXPECT_EQ(std::to_string(v), c.value);
        EXPECT_EQ(copied, 4);
      } else {
        CS_FLOAT v;
        std::memcpy(&v, buf, sizeof v);
        EXPECT_EQ(v, std::stod(c.value));
        EXPECT_EQ(copied, 8);
      }
    } else if (c.fetch == CS_ROW_FAIL) {
      EXPECT_EQ(TakeMessages(con_).client.size(), 1u);
      // Only the cut string has defined contents after a failure; for the other failed rows the
      // buffer is not checked.
      if (!c.value.empty()) {
        EXPECT_EQ(std::string(buf, static_cast<size_t>(copied)), c.value);
      }
    } else {
      EXPECT_EQ(copied, 0);  // a null
    }
    Finish();
  }
}

TEST_F(TypesTest, GetDataReadsTheColumnsOwnBytes) {
  Run(con_, "create table g (n numeric(10,0), i int, m money, s varchar(5))");
  Run(con_, "insert into g values (1234567, -5, 2.5, 'ab')");
  SelectRow("select n, i, m, s from g");
  ASSERT_EQ(ct_fetch(cmd_, CS_UNUSED, CS_UNUSED, CS_UNUSED, nullptr), CS_SUCCEED);
  CS_NUMERIC num;
  CS_INT len = 0;
  // Items are read here from left to right. The end of an item that has others after it gives
  // CS_END_ITEM, and the end of the last one gives CS_END_DATA.
  EXPECT_EQ(ct_get_data(cmd_, 1, &num, sizeof num, &len), CS_END_ITEM);
  EXPECT_EQ(len, 35);
  EXPECT_EQ(num.precision, 10);
  EXPECT_EQ(num.scale, 0);
  // The sequences' way: the numeric converted to a float with cs_convert.
  CS_DATAFMT src = Format(CS_NUMERIC_TYPE, 35);
  // The format carries the precision and scale of the value just read, since cs_convert is told
  // about its source through the format.
  src.precision = num.precision;
  src.scale = num.scale;
  CS_DATAFMT dst = Format(CS_FLOAT_TYPE, 8);
  CS_FLOAT d = 0;
  ASSERT_EQ(cs_convert(ctx_, &src, &num, &dst, &d, &len), CS_SUCCEED);
  EXPECT_EQ(d, 1234567.0);
  CS_INT i = 0;
  EXPECT_EQ(ct_get_data(cmd_, 2, &i, sizeof i, &len), CS_END_ITEM);
  EXPECT_EQ(i, -5);
  CS_MONEY money;
  EXPECT_EQ(ct_get_data(cmd_, 3, &money, sizeof money, &len), CS_END_ITEM);
  EXPECT_EQ(money.mnyhigh, 0);
  // Money counts ten-thousandths in two 32-bit halves: 2.5 * 10000 is 25000, which fits in the low
  // half and leaves the high one 0.
  EXPECT_EQ(money.mnylow, 25000u);
  char s[8] = {};
  // A buffer smaller than the item gives CS_SUCCEED, meaning more is to come, and the next call
  // goes on at the second byte. The zeroed array supplies the terminator for the comparison.
  EXPECT_EQ(ct_get_data(cmd_, 4, s, 1, &len), CS_SUCCEED);  // one byte of two
  EXPECT_EQ(ct_get_data(cmd_, 4, s + 1, 7, &len), CS_END_DATA);
  EXPECT_STREQ(s, "ab");
  Finish();
}

TEST_F(TypesTest, Conversions) {
  struct Case {
    const char* name;
    CS_INT from;
    std::string text;  // the source as text (converted to `from` first)
    CS_INT to;
    CS_INT maxlength;
    CS_RETCODE rc;
    std::string back;  // the result converted back to text
  };
  // Numerics use precision 10 and scale 2, set in the loop. That leaves eight digits before the
  // point, so 123456789.5 overflows, and 38 nines would need 40 digits. Halves round away from
  // zero: 12.345 gives 12.35, and -0.00005 gives -0.0001 as money. The big money and smallmoney
  // rows are the highest 64-bit and 32-bit counts of ten-thousandths. 16777217 is 2^24 + 1, which
  // a 4-byte float cannot hold, so it comes back as 16777216.
  const Case cases[] = {
      {"text to int", CS_CHAR_TYPE, " 42 ", CS_INT_TYPE, 4, CS_SUCCEED, "42"},
      {"text to tinyint overflow", CS_CHAR_TYPE, "300", CS_TINYINT_TYPE, 1, CS_FAIL, ""},
      {"text to smallint", CS_CHAR_TYPE, "-32768", CS_SMALLINT_TYPE, 2, CS_SUCCEED, "-32768"},
      {"not a number", CS_CHAR_TYPE, "4x", CS_INT_TYPE, 4, CS_FAIL, ""},
      {"text to numeric rounds", CS_CHAR_TYPE, "12.345", CS_NUMERIC_TYPE, 35, CS_SUCCEED, "12.35"},
      {"numeric overflow", CS_CHAR_TYPE, "123456789.5", CS_NUMERIC_TYPE, 35, CS_FAIL, ""},
      {"38 digits scaled past 38", CS_CHAR_TYPE, std::string(38, '9'), CS_NUMERIC_TYPE, 35, CS_FAIL, ""},
      {"more than 38 places", CS_CHAR_TYPE, "0." + std::string(40, '0') + "1", CS_MONEY_TYPE, 8, CS_SUCCEED, "0.0000"},
      {"negative money", CS_CHAR_TYPE, "-0.00005", CS_MONEY_TYPE, 8, CS_SUCCEED, "-0.0001"},
      {"big money", CS_CHAR_TYPE, "922337203685477.5807", CS_MONEY_TYPE, 8, CS_SUCCEED, "922337203685477.5807"},
      {"smallmoney", CS_CHAR_TYPE, "214748.3647", CS_MONEY4_TYPE, 4, CS_SUCCEED, "214748.3647"},
      {"date formats", CS_CHAR_TYPE, "Feb 29 2000 11:30PM", CS_DATETIME_TYPE, 8, CS_SUCCEED, "2000-02-29 23:30:00.000"},
      {"not a leap year", CS_CHAR_TYPE, "1900-02-29", CS_DATETIME_TYPE, 8, CS_FAIL, ""},
      {"before 1900", CS_CHAR_TYPE, "1753-01-01", CS_DATETIME_TYPE, 8, CS_SUCCEED, "1753-01-01 00:00:00.000"},
      {"smalldatetime range", CS_CHAR_TYPE, "1899-12-31", CS_DATETIME4_TYPE, 4, CS_FAIL, ""},
      {"compact date", CS_CHAR_TYPE, "20010203", CS_DATETIME4_TYPE, 4, CS_SUCCEED, "2001-02-03 00:00:00.000"},
      {"hex to binary", CS_CHAR_TYPE, "0x0aFF", CS_BINARY_TYPE, 4, CS_SUCCEED, "0aff"},
      {"binary truncated", CS_CHAR_TYPE, "0a0b0c", CS_BINARY_TYPE, 2, CS_FAIL, ""},
      {"float to int truncates", CS_FLOAT_TYPE, "-2.9", CS_INT_TYPE, 4, CS_SUCCEED, "-2"},
      {"float to bit", CS_FLOAT_TYPE, "0.5", CS_BIT_TYPE, 1, CS_SUCCEED, "0"},
      {"int to real", CS_INT_TYPE, "16777217", CS_REAL_TYPE, 4, CS_SUCCEED, "16777216"},
      {"numeric to char", CS_NUMERIC_TYPE, "-0.05", CS_CHAR_TYPE, 10, CS_SUCCEED, "-0.05"},
      {"char truncated", CS_CHAR_TYPE, "abcdef", CS_CHAR_TYPE, 3, CS_FAIL, ""},
      {"date to int", CS_DATETIME_TYPE, "2001-01-01", CS_INT_TYPE, 4, CS_FAIL, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char src[64] = {}, dst[64] = {};
    CS_DATAFMT text = Format(CS_CHAR_TYPE, static_cast<CS_INT>(c.text.size()));
    CS_DATAFMT from = Format(c.from, sizeof src);
    from.precision = 10;
    from.scale = 2;
    CS_INT len = 0;
    // Preparing the source must succeed in every case, also in those that expect a failure; only
    // the second conversion is under test.
    ASSERT_EQ(cs_convert(ctx_, &text, const_cast<char*>(c.text.data()), &from, src, &len), CS_SUCCEED);
    // From here the length is that of the real value. With the full 64 bytes, a character source
    // would take the zero fill along.
    from.maxlength = len;
    CS_DATAFMT to = Format(c.to, c.maxlength);
    to.precision = 10;
    to.scale = 2;
    EXPECT_EQ(cs_convert(ctx_, &from, src, &to, dst, &len), c.rc);
    if (c.rc != CS_SUCCEED) continue;
    to.maxlength = len;
    char back[64] = {};
    CS_DATAFMT out = Format(CS_CHAR_TYPE, sizeof back - 1);
    ASSERT_EQ(cs_convert(ctx_, &to, dst, &out, back, &len), CS_SUCCEED);
    EXPECT_EQ(std::string(back, static_cast<size_t>(len)), c.back);
  }
  // Bad arguments are failures, never crashes.
  CS_DATAFMT f = Format(CS_INT_TYPE, 4);
  CS_INT v = 0;
  // In turn: no source format, no destination, no context.
  EXPECT_EQ(cs_convert(ctx_, nullptr, &v, &f, &v, nullptr), CS_FAIL);
  EXPECT_EQ(cs_convert(ctx_, &f, &v, &f, nullptr, nullptr), CS_FAIL);
  EXPECT_EQ(cs_convert(nullptr, &f, &v, &f, &v, nullptr), CS_FAIL);
  CS_DATAFMT unknown = Format(40, 4);
  EXPECT_EQ(cs_convert(ctx_, &unknown, &v, &f, &v, nullptr), CS_FAIL);
  // The day is valid and the time of day is negative, so the time part has to be checked on its
  // own.
  CS_DATETIME bad{0, -1};
  CS_DATEREC rec;
  EXPECT_EQ(cs_dt_crack(ctx_, CS_DATETIME_TYPE, &bad, &rec), CS_FAIL);
  // A known type that is not a date is refused as well.
  EXPECT_EQ(cs_dt_crack(ctx_, CS_INT_TYPE, &v, &rec), CS_FAIL);
}

}  // namespace
}  // namespace ct_test
