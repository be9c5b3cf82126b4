// Declared column types as odescr reports them, values fetched into every
// external type (bytes, returned length, indicator, column code), and values
// bound from every external type.
#include "oci_test_support.h"

#include <cstring>

using namespace oci_test;

namespace {

// Builds the string byte by byte, so zero bytes inside it are kept; a conversion from a C string
// would stop at the first one.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

template <typename T>
std::string raw(T v) {
  return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// One row with a column for each kind of type, including a null in nul. The tests read the same
// row and do not change it.
class Types : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(s.result(), 0);
    ASSERT_EQ(s.run("CREATE TABLE typed (v VARCHAR2(10) NOT NULL, n NUMBER(10,2), neg NUMBER, i NUMBER(5), "
                    "big INTEGER, d DATE, r RAW(4), c CHAR(5), l LONG, lr LONG RAW, nul VARCHAR2(5), x FLOAT)"),
              0);
    ASSERT_EQ(s.run("INSERT INTO typed VALUES ('abc', 12.5, -12.5, 7, 12345678901, "
                    "TO_DATE('2000-02-29 13:05:09', 'YYYY-MM-DD HH24:MI:SS'), HEXTORAW('0aff'), 'ab', "
                    "'0012 long text', HEXTORAW('00ff00'), NULL, 0.5)"),
              0);
  }
  TestDatabase db;
  Session s;
};

}  // namespace

TEST_F(Types, DescribeReportsDeclaredTypes) {
  struct Case {
    const char* column;
    int16_t type;
    int32_t size;
    // A plain NUMBER is reported with precision 0 and scale -127, while INTEGER gives 38 and 0.
    // Nullable is 0 just for v, the column declared NOT NULL.
    int16_t precision, scale, nullable;
  } cases[] = {
      {"v", 1, 10, 0, 0, 0},   {"n", 2, 22, 10, 2, 1},   {"neg", 2, 22, 0, -127, 1}, {"big", 2, 22, 38, 0, 1},
      {"d", 12, 7, 0, 0, 1},   {"r", 23, 4, 0, 0, 1},    {"c", 96, 5, 0, 0, 1},      {"l", 8, 0, 0, 0, 1},
      {"lr", 24, 0, 0, 0, 1},  {"x", 2, 22, 126, -127, 1},
  };
  for (const auto& c : cases) {
    Cursor cur(s);
    ASSERT_EQ(cur.parse(std::string("SELECT ") + c.column + " FROM typed"), 0);
    // The -1 values differ from the expected results, apart from none being written at all.
    // name_len goes in as the room in name and comes back as the length of the column name.
    int32_t size = -1, name_len = 32, dsize = 0;
    int16_t type = -1, prec = -1, scale = -1, nullok = -1;
    char name[32];
    ASSERT_EQ(odescr(&cur.cda, 1, &size, &type, name, &name_len, &dsize, &prec, &scale, &nullok), 0) << c.column;
    EXPECT_EQ(type, c.type) << c.column;
    EXPECT_EQ(size, c.size) << c.column;
    EXPECT_EQ(prec, c.precision) << c.column;
    EXPECT_EQ(scale, c.scale) << c.column;
    EXPECT_EQ(nullok, c.nullable) << c.column;
    std::string upper = c.column;
    for (auto& ch : upper) ch = static_cast<char>(std::toupper(ch));
    // The name is read by its returned length, without relying on a terminator, and comes back in
    // upper case.
    EXPECT_EQ(std::string(name, static_cast<size_t>(name_len)), upper);
    // The query has one column, so position 2 answers 1007. Outputs that are not wanted may be
    // null.
    EXPECT_EQ(odescr(&cur.cda, 2, &size, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), -1007);
  }
}

TEST_F(Types, ExpressionColumnsAreTypedByTheirFirstValue) {
  Cursor cur(s);
  ASSERT_EQ(cur.parse("SELECT count(*), 'text' || v FROM typed"), 0);
  // An expression has no declared type, so the statement is executed before it is described: the
  // count then reports type 2 and the joined text type 1.
  ASSERT_EQ(oexec(&cur.cda), 0);
  int16_t type = 0;
  char name[32];
  int32_t name_len = 32;
  ASSERT_EQ(odescr(&cur.cda, 1, nullptr, &type, name, &name_len, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(type, 2);
  EXPECT_EQ(std::string(name, static_cast<size_t>(name_len)), "COUNT(*)");
  ASSERT_EQ(odescr(&cur.cda, 2, nullptr, &type, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(type, 1);
}

TEST_F(Types, FetchConvertsToEveryExternalType) {
  struct Case {
    const char* column;
    int ftype;
    // For the numeric types the buffer length also picks the width: type 4 takes 12.5 as a double
    // in 8 bytes or a float in 4, and type 3 takes integers of 2, 4 or 8. The value of big does
    // not fit 4 bytes and answers 1455.
    int32_t bufl;
    std::string want;  // bytes written (the rest of the buffer untouched)
    // Counts a length prefix but not a terminator: abc returns 5 as type 9, which has two bytes in
    // front, and 3 as type 5.
    uint16_t length;
    // 0 for a whole value, -1 for null, and the full length when the value was cut. Type 5 with 3
    // bytes turns abc into ab and a zero byte: length 2, indicator 3.
    int16_t indicator;
    uint16_t code;     // column code
    // Can differ from the column code: a null sets the code to 1405, yet the fetch answers 0
    // because an indicator is there to report it.
    int fetch_rc;      // what the fetch answers
  } cases[] = {
      {"v", 1, 10, "abc", 3, 0, 0, 0},
      {"v", 5, 10, bytes({'a', 'b', 'c', 0}), 3, 0, 0, 0},
      {"v", 5, 3, bytes({'a', 'b', 0}), 2, 3, 1406, 1406},
      {"v", 1, 2, "ab", 2, 3, 1406, 1406},
      {"v", 96, 6, "abc   ", 6, 0, 0, 0},
      {"v", 9, 10, bytes({3, 0, 'a', 'b', 'c'}), 5, 0, 0, 0},
      {"v", 3, 4, "", 0, 0, 0, 1722},
      {"n", 4, 8, raw(12.5), 8, 0, 0, 0},
      {"n", 4, 4, raw(12.5f), 4, 0, 0, 0},
      {"n", 3, 4, raw(int32_t{12}), 4, 0, 0, 0},
      {"n", 2, 22, bytes({0xC1, 0x0D, 0x33}), 3, 0, 0, 0},
      {"n", 1, 10, "12.5", 4, 0, 0, 0},
      {"n", 12, 7, "", 0, 0, 0, 932},
      {"neg", 2, 22, bytes({0x3E, 0x59, 0x33, 0x66}), 4, 0, 0, 0},
      {"i", 3, 2, raw(int16_t{7}), 2, 0, 0, 0},
      {"i", 2, 22, bytes({0xC1, 0x08}), 2, 0, 0, 0},
      {"big", 3, 8, raw(int64_t{12345678901}), 8, 0, 0, 0},
      {"big", 3, 4, "", 0, 0, 0, 1455},
      {"big", 2, 22, bytes({0xC6, 0x02, 0x18, 0x2E, 0x44, 0x5A, 0x02}), 7, 0, 0, 0},
      {"x", 2, 22, bytes({0xC0, 0x33}), 2, 0, 0, 0},
      {"d", 12, 7, bytes({120, 100, 2, 29, 14, 6, 10}), 7, 0, 0, 0},
      {"d", 5, 20, std::string("2000-02-29 13:05:09") + '\0', 19, 0, 0, 0},
      {"d", 3, 4, "", 0, 0, 0, 1722},
      {"r", 23, 4, bytes({0x0a, 0xff}), 2, 0, 0, 0},
      {"r", 15, 6, bytes({2, 0, 0x0a, 0xff}), 4, 0, 0, 0},
      {"r", 5, 10, std::string("0AFF") + '\0', 4, 0, 0, 0},
      {"c", 1, 5, "ab   ", 5, 0, 0, 0},
      {"l", 8, 20, "0012 long text", 14, 0, 0, 0},
      {"l", 94, 20, bytes({14, 0, 0, 0}) + "0012 long text", 18, 0, 0, 0},
      {"lr", 24, 8, bytes({0, 0xff, 0}), 3, 0, 0, 0},
      {"lr", 95, 8, bytes({3, 0, 0, 0, 0, 0xff, 0}), 7, 0, 0, 0},
      {"nul", 1, 5, "", 0, -1, 1405, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " as " + std::to_string(c.ftype) + "/" + std::to_string(c.bufl));
    Cursor cur(s);
    ASSERT_EQ(cur.parse(std::string("SELECT ") + c.column + " FROM typed"), 0);
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    // 99 is an expected value in no case, so an output that was not written is noticed.
    int16_t ind = 99;
    uint16_t len = 99, code = 99;
    ASSERT_EQ(odefin(&cur.cda, 1, buf, c.bufl, c.ftype, 0, &ind, nullptr, 0, 0, &len, &code), 0);
    EXPECT_EQ(-oexfet(&cur.cda, 1, 0, 0), c.fetch_rc);
    // After a failed conversion the outputs are not checked. A truncation goes on, since it still
    // delivers the shortened value.
    if (c.fetch_rc != 0 && c.fetch_rc != 1406) continue;
    EXPECT_EQ(std::string(buf, c.want.size()), c.want);
    // buf holds 64 bytes and the longest define is 22, so this byte is inside the array and must
    // still carry the fill character.
    EXPECT_EQ(buf[c.bufl], '#');  // nothing past the buffer
    EXPECT_EQ(len, c.length);
    EXPECT_EQ(ind, c.indicator);
    EXPECT_EQ(code, c.code);
  }
}

TEST_F(Types, NullWithoutIndicatorAnswers1405) {
  Cursor cur(s);
  ASSERT_EQ(cur.parse("SELECT nul FROM typed"), 0);
  char buf[8];
  // The indicator pointer is null here. That alone turns the null, which the fetch test above
  // accepts, into an error.
  ASSERT_EQ(odefin(&cur.cda, 1, buf, sizeof buf, 1, 0, nullptr, nullptr, 0, 0, nullptr, nullptr), 0);
  EXPECT_EQ(oexfet(&cur.cda, 1, 0, 0), -1405);
}

TEST_F(Types, BindReadsEveryExternalType) {
  ASSERT_EQ(s.run("CREATE TABLE sink (t VARCHAR2(40), n NUMBER, d DATE, r RAW(8))"), 0);
  // The date and number bytes are the same as those expected from the fetch, so both directions
  // have to agree on the format.
  const uint8_t date[7] = {120, 100, 2, 29, 14, 6, 10};
  const uint8_t number[3] = {0xC1, 0x0D, 0x33};
  const uint8_t rawbytes[2] = {0x0a, 0xff};
  const char varchar[] = {3, 0, 'x', 'y', 'z'};
  const int32_t i32 = 42;
  const int16_t i16 = -7;
  const double dbl = 2.5;
  struct Case {
    const char* column;
    int ftype;
    const void* value;
    // For type 9 this covers the two-byte prefix: 5 for xyz. Type 5 stops at the first zero byte,
    // so 8 bytes of "hi\0junk" store just hi.
    int32_t length;
    // -1 stores a null whatever the value buffer holds, as the "ignored" case shows.
    int16_t indicator;
    const char* want;
  } cases[] = {
      {"t", 1, "hello", 5, 0, "hello"},      {"t", 5, "hi\0junk", 8, 0, "hi"},
      {"t", 96, "ab ", 3, 0, "ab "},         {"t", 9, varchar, 5, 0, "xyz"},
      {"n", 3, &i32, 4, 0, "42"},            {"n", 3, &i16, 2, 0, "-7"},
      {"n", 4, &dbl, 8, 0, "2.5"},           {"n", 2, number, 3, 0, "12.5"},
      {"d", 12, date, 7, 0, "2000-02-29 13:05:09"},
      {"r", 23, rawbytes, 2, 0, "0AFF"},     {"t", 1, "ignored", 7, -1, "<null>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " from " + std::to_string(c.ftype));
    // Leaves the row of this case as the sole one, so the SELECT at the end cannot read an earlier
    // value.
    ASSERT_EQ(s.run("DELETE FROM sink"), 0);
    Cursor cur(s);
    ASSERT_EQ(cur.parse(std::string("INSERT INTO sink (") + c.column + ") VALUES (:1)"), 0);
    // The bind takes the address of a changeable indicator, so the constant is copied to a local
    // that lives until the execution.
    int16_t ind = c.indicator;
    ASSERT_EQ(obndrn(&cur.cda, 1, const_cast<void*>(c.value), c.length, c.ftype, 0, &ind, nullptr, 0, 0), 0);
    ASSERT_EQ(oexec(&cur.cda), 0);
    EXPECT_EQ(cur.cda.rows_processed, 1u);
    EXPECT_EQ(s.value(std::string("SELECT ") + c.column + " FROM sink"), c.want);
  }
}
