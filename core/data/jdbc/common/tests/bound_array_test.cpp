// The bound parameter arrays at the three length widths: what each setter
// puts in the three columns, rows and batches, the reasons of refused calls,
// directions of callable arrays, the date texts and the Oracle form, and the
// getters reading back.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gx/ptr.h"
#include "gx/value.h"
#include "jdbc/common/bound_array.h"

namespace {

// Checks the bound parameter arrays by calling a setter and then looking straight into the stored
// bytes, or by reading the value back through a getter. The helpers at the top decode one row of a
// column, and the parameterized suite repeats its tests at several length widths, because some
// stored lengths depend on the width. The later tests fix one width and walk tables of cases,
// building a new array for each case so that no stored type, row or reason carries over. Rows are
// closed by AddBatch; until then a further set works on the same row.
GXPtr<GXJDBCDataError> NewError() { return GXPtr<GXJDBCDataError>::Adopt(new GXJDBCDataError()); }

// An indicator takes two bytes, so row 3 starts at byte 6. The copy through memcpy avoids reading
// an int16_t from a byte column at an address that may not be aligned for it.
int16_t IndicatorAt(const GXBoundVal& v, uint32_t row) {
  int16_t n;
  std::memcpy(&n, v.indicators.data() + row * 2, 2);
  return n;
}
// Holds for columns of four-byte elements only; the row is not checked against the column's size.
int32_t IntAt(const GXBoundVal& v, uint32_t row) {
  int32_t n;
  std::memcpy(&n, v.values.data() + row * 4, 4);
  return n;
}
// Reads up to the first zero byte, so it suits text and date slots but not byte or Oracle columns,
// which need no terminator. A later row is reached by passing its byte offset, the row number
// times the slot size.
std::string TextAt(const GXBoundVal& v, size_t offset = 0) {
  return std::string(reinterpret_cast<const char*>(v.values.data() + offset));
}

// The test parameter is the size in bytes of one entry in the lengths column.
class BoundArrayWidths : public ::testing::TestWithParam<unsigned short> {
 protected:
  unsigned short Width() const { return GetParam(); }
  GXPtr<GXJDBCDataError> error = NewError();
};

// No AddBatch stands between the two sets, so the row is still open and the second value
// overwrites it. The sizes prove it: one 4-byte integer, one length entry and one 2-byte
// indicator, where an appended row would double all three.
TEST_P(BoundArrayWidths, ASecondSetOfTheCurrentRowReplacesTheFirst) {
  GXBoundArray a(2, error.get(), 0, Width());
  ASSERT_EQ(a.SetInt(1, 5, 0), GX_OK);
  ASSERT_EQ(a.SetInt(1, 7, 0), GX_OK);
  const GXBoundVal& v = *a.GetVal(1);
  EXPECT_EQ(v.rows, 1u);
  EXPECT_EQ(v.values.size(), 4u);
  EXPECT_EQ(IntAt(v, 0), 7);
  EXPECT_EQ(v.lengths.size(), Width());
  EXPECT_EQ(a.LengthAt(v, 0), 4);
  EXPECT_EQ(v.indicators.size(), 2u);
  EXPECT_EQ(IndicatorAt(v, 0), 0);
  EXPECT_EQ(v.valueType, GX_BOUND_INT);
}

// The last argument of SetInt marks a null: with 1 the indicator becomes -1, yet the value 6 is
// still written, so every row keeps its place and row 1 is found at byte 4.
TEST_P(BoundArrayWidths, BatchRowsStandBackToBack) {
  GXBoundArray a(1, error.get(), 0, Width());
  ASSERT_EQ(a.SetInt(1, 5, 0), GX_OK);
  ASSERT_EQ(a.AddBatch(), GX_OK);
  ASSERT_EQ(a.SetInt(1, 6, 1), GX_OK);
  ASSERT_EQ(a.AddBatch(), GX_OK);
  const GXBoundVal& v = *a.GetVal(1);
  EXPECT_EQ(v.rows, 2u);
  EXPECT_EQ(IntAt(v, 0), 5);
  EXPECT_EQ(IntAt(v, 1), 6);
  EXPECT_EQ(IndicatorAt(v, 0), 0);
  EXPECT_EQ(IndicatorAt(v, 1), -1);
  EXPECT_EQ(v.lengths.size(), 2u * Width());
  EXPECT_EQ(a.BatchRows(), 2u);
  EXPECT_TRUE(a.BatchUsed());

  // Clearing empties the columns but keeps the parameter entry itself, so the reference v stays
  // usable and still shows the type.
  ASSERT_EQ(a.ClearBatch(), GX_OK);
  EXPECT_EQ(a.BatchRows(), 0u);
  EXPECT_FALSE(a.BatchUsed());
  EXPECT_TRUE(v.values.empty() && v.lengths.empty() && v.indicators.empty());
  EXPECT_EQ(v.rows, 0u);
  EXPECT_EQ(v.valueType, GX_BOUND_INT) << "types stay";
}

// A batch grows its columns by doubling: appending rows moves a column a
// number of times that grows with the log of the rows, not with the rows
// (each move copies the whole column: a row-sized growth is quadratic).
TEST_P(BoundArrayWidths, BatchRowsMoveTheirColumnsLogarithmicallyOften) {
  GXBoundArray a(1, error.get(), 0, Width());
  // The entry exists before anything is set, and the test counts on it staying at the same address
  // while its columns grow.
  const GXBoundVal& v = *a.GetVal(1);
  int moves = 0;
  const uint8_t* at = nullptr;
  for (int row = 0; row < 4096; ++row) {
    ASSERT_EQ(a.SetString(1, "text", 0), GX_OK);
    ASSERT_EQ(a.AddBatch(), GX_OK);
    // The first row counts as a move too, since the address starts as null.
    if (v.values.data() != at) ++moves;
    at = v.values.data();
  }
  // Doubling from one slot up to 4096 takes 12 steps, 13 moves with the first allocation, so 20
  // leaves some slack while growth row by row would go far beyond it.
  EXPECT_LE(moves, 20);
  EXPECT_EQ(v.rows, 4096u);
  // The last row sits at 4095 whole slots, which shows that a short text takes up as much room as
  // a long one.
  EXPECT_EQ(TextAt(v, 4095 * GX_BOUND_TEXT_SLOT), "text");
}

TEST_P(BoundArrayWidths, TextsFillTheirSlotAndCountByTheWidth) {
  GXBoundArray a(1, error.get(), 0, Width());
  ASSERT_EQ(a.SetString(1, "abcde", 0), GX_OK);
  const GXBoundVal& v = *a.GetVal(1);
  EXPECT_EQ(v.values.size(), GX_BOUND_TEXT_SLOT);
  EXPECT_EQ(TextAt(v), "abcde");
  EXPECT_EQ(v.values[5], 0);
  EXPECT_EQ(v.values.back(), 0);
  // With two-byte lengths the terminator is counted, 5 + 1 = 6; the wider entries count the
  // characters alone.
  EXPECT_EQ(a.LengthAt(v, 0), Width() == 2 ? 6 : 5);
  char out[4];
  ASSERT_EQ(a.GetString(1, out, sizeof out), GX_OK);
  EXPECT_STREQ(out, "abc") << "cut to the buffer, terminated";
}

TEST_P(BoundArrayWidths, ATextOfTwoThousandCharactersIsRefusedAndChangesNothing) {
  GXBoundArray a(1, error.get(), 0, Width());
  ASSERT_EQ(a.SetString(1, "kept", 0), GX_OK);
  // Must be a copy: a reference would follow the column and the comparison below would hold even
  // after a change.
  const std::vector<uint8_t> before = a.GetVal(1)->values;
  for (size_t n : {size_t{2000}, size_t{5000}}) {
    const std::string text(n, 'x');
    EXPECT_EQ(a.SetString(1, text.c_str(), 0), GXE_NOTAVAILABLE) << n;
  }
  EXPECT_EQ(a.GetVal(1)->values, before);
  // The length still belongs to the four characters of "kept", plus the terminator at width 2.
  EXPECT_EQ(a.LengthAt(*a.GetVal(1), 0), Width() == 2 ? 5 : 4);
  // 1999 characters is the longest text accepted, one below the first refused length.
  const std::string longest(1999, 'y');
  ASSERT_EQ(a.SetString(1, longest.c_str(), 0), GX_OK);
  EXPECT_EQ(TextAt(*a.GetVal(1)), longest);
}

TEST_P(BoundArrayWidths, DatesAsTextByFormatAndInTheOracleForm) {
  GXBoundArray a(2, error.get(), 0, Width());
  tagGXDate d{1999, 12, 31};
  ASSERT_EQ(a.SetDate(1, &d, 0, GX_BOUND_FORMAT_INFORMIX), GX_OK);
  const GXBoundVal& text = *a.GetVal(1);
  EXPECT_EQ(text.values.size(), GX_BOUND_DATE_SLOT);
  EXPECT_EQ(TextAt(text), "12/31/1999");
  // The stored text has ten characters, which the wider entries report; at width 2 the length of a
  // date is 7 instead.
  EXPECT_EQ(a.LengthAt(text, 0), Width() == 2 ? 7 : 10);

  ASSERT_EQ(a.SetDate(2, &d, 0, GX_BOUND_FORMAT_ORACLE), GX_OK);
  const GXBoundVal& oracle = *a.GetVal(2);
  // Century and year of century are stored plus 100, so 1999 gives 19 + 100 = 119 and 99 + 100 =
  // 199. Month and day stand as they are, and hour, minute and second are stored plus 1, so
  // midnight is 1, 1, 1.
  EXPECT_EQ(oracle.values, (std::vector<uint8_t>{119, 199, 12, 31, 1, 1, 1}));
  int y = -1, mo = -1, day = -1, h = -1, mi = -1, s = -1;
  // Takes the seven raw bytes rather than a parameter index and undoes the offsets, giving hour 0
  // for a stored 1.
  ASSERT_EQ(a.GetORCLDate(&y, &mo, &day, &h, &mi, &s, oracle.values.data()), GX_OK);
  EXPECT_EQ(std::vector<int>({y, mo, day, h, mi, s}), std::vector<int>({1999, 12, 31, 0, 0, 0}));
  tagGXDate back{};
  ASSERT_EQ(a.GetDate(2, &back, GX_BOUND_FORMAT_ORACLE), GX_OK);
  EXPECT_EQ(std::vector<int>({back.year, back.month, back.day}), std::vector<int>({1999, 12, 31}));

  // The same date again in the other form: the element changes size inside the row.
  ASSERT_EQ(a.SetDate(2, &d, 0, GX_BOUND_FORMAT_DB2), GX_OK);
  // The reference still names parameter 2, whose seven-byte element has become a full text slot
  // while the row count stays at 1.
  EXPECT_EQ(oracle.values.size(), GX_BOUND_DATE_SLOT);
  EXPECT_EQ(TextAt(oracle), "1999-12-31");
  EXPECT_EQ(oracle.rows, 1u);
}

INSTANTIATE_TEST_SUITE_P(LengthWidths, BoundArrayWidths, ::testing::Values(2, 4, 8));

// The array is made without an error object here, so setters and refusals must work when there is
// nowhere to leave a reason.
TEST(BoundArray, LengthEntriesAreOfTheWidthInHostOrder) {
  for (unsigned short width : {2, 4, 8}) {
    GXBoundArray a(1, nullptr, 0, width);
    const unsigned char bytes[300] = {};
    ASSERT_EQ(a.SetBytes(1, bytes, 300, 0), GX_OK);
    const GXBoundVal& v = *a.GetVal(1);
    ASSERT_EQ(v.lengths.size(), width);
    // Zeroed first because a narrow entry fills only part of it. 300 needs two bytes, so an entry
    // stored in swapped order would not compare equal on a little-endian host.
    uint64_t raw = 0;
    std::memcpy(&raw, v.lengths.data(), width);
    EXPECT_EQ(raw, 300u) << width;
    EXPECT_EQ(v.dataLength, 300u);
  }
  // A length the width cannot carry is refused rather than cut.
  GXBoundArray narrow(1, nullptr, 0, 2);
  // 70000 is above 65535, the most that two bytes can hold.
  const std::vector<unsigned char> big(70000, 1);
  EXPECT_EQ(narrow.SetBytes(1, big.data(), big.size(), 0), GXE_NOTAVAILABLE);
  EXPECT_TRUE(narrow.GetVal(1)->values.empty());
}

TEST(BoundArray, RefusalsLeaveTheirReason) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything; the array
    // comes in as the argument.
    HRESULT (*call)(GXBoundArray&);
    HRESULT result;
    // Shows which refusals record a reason: an index out of range does so in SetDate and
    // SetParameterType, but SetInt beyond the count returns the same result and leaves none.
    unsigned long reason;
  };
  const Case cases[] = {
      {"SetDate of parameter 0", [](GXBoundArray& a) { tagGXDate d{2000, 1, 1}; return a.SetDate(0, &d, 0, 48); },
       GXE_NOTAVAILABLE, GX_JDBC_REASON_INDEX},
      {"SetParameterType beyond the count", [](GXBoundArray& a) { return a.SetParameterType(3, GX_BOUND_INT); },
       GXE_NOTAVAILABLE, GX_JDBC_REASON_INDEX},
      {"SetInt beyond the count (no reason)", [](GXBoundArray& a) { return a.SetInt(3, 1, 0); }, GXE_NOTAVAILABLE,
       GX_JDBC_REASON_NONE},
      {"GetInt of parameter 0", [](GXBoundArray& a) { unsigned long v; return a.GetInt(0, &v); }, GXE_NOTAVAILABLE,
       GX_JDBC_REASON_INDEX},
      {"GetTime beyond the count (no reason)",
       [](GXBoundArray& a) { tagGXTime t; return a.GetTime(9, &t, 48); }, GXE_NOTAVAILABLE, GX_JDBC_REASON_NONE},
      {"AddBatch with parameter 2 unset", [](GXBoundArray& a) { a.SetInt(1, 1, 0); return a.AddBatch(); },
       GXE_NOTAVAILABLE, GX_JDBC_REASON_BATCH_ROW},
      {"another type after a batch row",
       [](GXBoundArray& a) {
         // Both parameters are set so that AddBatch accepts the row. The closed row then fixes the
         // type of parameter 1, and the text that follows is refused.
         a.SetInt(1, 1, 0);
         a.SetInt(2, 1, 0);
         a.AddBatch();
         return a.SetString(1, "x", 0);
       },
       GXE_NOTAVAILABLE, GX_JDBC_REASON_TYPE},
      {"SetNull of BIGINT", [](GXBoundArray& a) { return a.SetNull(1, GX_JDBC_BIGINT); }, GXE_NOTAVAILABLE,
       GX_JDBC_REASON_NONE},
      {"a missing date", [](GXBoundArray& a) { return a.SetDate(1, nullptr, 0, 48); }, GXE_POINTER,
       GX_JDBC_REASON_NONE},
      {"a missing text", [](GXBoundArray& a) { return a.SetString(1, nullptr, 0); }, GXE_POINTER,
       GX_JDBC_REASON_NONE},
      {"a long beyond 32 bits", [](GXBoundArray& a) { return a.SetLong(1, 1L << 40, 0); }, GXE_NOTAVAILABLE,
       GX_JDBC_REASON_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new error object for each case, so a reason left by the case before cannot pass for this
    // one.
    GXPtr<GXJDBCDataError> error = NewError();
    GXBoundArray a(2, error.get(), 0, 4);
    const uint32_t rowsBefore = a.BatchRows();
    EXPECT_EQ(c.call(a), c.result);
    EXPECT_EQ(error->GetReasonCode(), c.reason);
    // The count is compared for the refused AddBatch alone, because the type conflict case closes
    // a row of its own before it is refused.
    if (c.reason == GX_JDBC_REASON_BATCH_ROW) {
      EXPECT_EQ(a.BatchRows(), rowsBefore);
    }
  }
  GXBoundArray a(1, nullptr, 0, 4);
  // Parameters are numbered from 1, so an array of one has neither a parameter 0 nor a parameter
  // 2.
  EXPECT_EQ(a.GetVal(0), nullptr);
  EXPECT_EQ(a.GetVal(2), nullptr);
  EXPECT_EQ(a.SetNull(1, GX_JDBC_BIGINT), GXE_NOTAVAILABLE);
  EXPECT_EQ(a.GetVal(1)->rows, 0u) << "nothing stored";
}

// With no batch row closed, a new type is allowed: the columns are emptied and filled afresh. The
// sizes must therefore be those of a single text row, with nothing left of the two-byte short.
TEST(BoundArray, APreparedParameterSetWithAnotherTypeStartsItsColumnsAgain) {
  GXBoundArray a(1, nullptr, 0, 4);
  ASSERT_EQ(a.SetShort(1, 3, 0), GX_OK);
  ASSERT_EQ(a.SetString(1, "later", 0), GX_OK);
  const GXBoundVal& v = *a.GetVal(1);
  EXPECT_EQ(v.rows, 1u);
  EXPECT_EQ(v.values.size(), GX_BOUND_TEXT_SLOT);
  EXPECT_EQ(v.lengths.size(), 4u);
  EXPECT_EQ(v.indicators.size(), 2u);
  EXPECT_EQ(TextAt(v), "later");
  ASSERT_EQ(a.SetBytes(1, reinterpret_cast<const unsigned char*>("abc"), 3, 0), GX_OK);
  // Byte values take exactly their own length, 3 here, and no fixed slot.
  EXPECT_EQ(v.values.size(), 3u);
  EXPECT_EQ(a.LengthAt(v, 0), 3);
  ASSERT_EQ(a.AddBatch(), GX_OK);
}

// The third constructor argument is 1 for a callable array and 0 in the other tests. It makes
// types stricter: what a parameter already has as its type may not be changed by a later set.
TEST(BoundArray, CallableDirections) {
  GXPtr<GXJDBCDataError> error = NewError();
  GXBoundArray a(2, error.get(), 1, 4);
  // An output parameter of 32-bit integers set as input too.
  a.GetVal(1)->direction = GX_BOUND_DIR_OUT;
  a.GetVal(1)->valueType = GX_BOUND_INT;
  // The set agrees with the type given above, so it is stored and the direction widens from output
  // to both ways.
  ASSERT_EQ(a.SetInt(1, 4, 0), GX_OK);
  EXPECT_EQ(a.GetVal(1)->direction, GX_BOUND_DIR_INOUT);
  // Set with a text instead: a type conflict.
  a.GetVal(2)->direction = GX_BOUND_DIR_OUT;
  a.GetVal(2)->valueType = GX_BOUND_INT;
  EXPECT_EQ(a.SetString(2, "x", 0), GXE_NOTAVAILABLE);
  EXPECT_EQ(error->GetReasonCode(), GX_JDBC_REASON_TYPE);
  // The refused set must leave the direction alone, or the parameter would count as input without
  // a value.
  EXPECT_EQ(a.GetVal(2)->direction, GX_BOUND_DIR_OUT);
  // An input parameter keeps its type.
  GXBoundArray b(1, error.get(), 1, 4);
  ASSERT_EQ(b.SetInt(1, 4, 0), GX_OK);
  EXPECT_EQ(b.GetVal(1)->direction, GX_BOUND_DIR_IN);
  // No batch row has been closed, so an array made with 0 would take the double; here the first
  // set has already fixed the type.
  EXPECT_EQ(b.SetDouble(1, 1.5, 0), GXE_NOTAVAILABLE);
}

// A null still takes up an element of its type's size, so that the columns stay in step; a
// decimal, for instance, is held as an 8-byte double. Bytes have no fixed size, so their null adds
// nothing to the values and shows in the indicator alone.
TEST(BoundArray, SetNullStoresANullOfTheTypesKind) {
  struct Case {
    unsigned long jdbc;
    uint32_t valueType;
    size_t element;
  };
  const Case cases[] = {
      {GX_JDBC_VARCHAR, GX_BOUND_TEXT, GX_BOUND_TEXT_SLOT}, {GX_JDBC_DECIMAL, GX_BOUND_DOUBLE, 8},
      {GX_JDBC_INTEGER, GX_BOUND_INT, 4},                   {GX_JDBC_SMALLINT, GX_BOUND_SHORT, 2},
      {GX_JDBC_REAL, GX_BOUND_FLOAT, 4},                    {GX_JDBC_TINYINT, GX_BOUND_BYTE, 1},
      {GX_JDBC_BIT, GX_BOUND_BOOLEAN, 1},                   {GX_JDBC_LONGVARBINARY, GX_BOUND_BYTES, 0},
      {GX_JDBC_DATE, GX_BOUND_DATE, GX_BOUND_DATE_SLOT},    {GX_JDBC_TIME, GX_BOUND_TIME, GX_BOUND_DATE_SLOT},
      {GX_JDBC_TIMESTAMP, GX_BOUND_TIMESTAMP, GX_BOUND_DATE_SLOT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jdbc);
    GXBoundArray a(1, nullptr, 0, 4);
    ASSERT_EQ(a.SetNull(1, c.jdbc), GX_OK);
    const GXBoundVal& v = *a.GetVal(1);
    EXPECT_EQ(v.valueType, c.valueType);
    EXPECT_EQ(v.values.size(), c.element);
    EXPECT_EQ(IndicatorAt(v, 0), -1);
  }
}

// The same moment is written in each format. Format 99 gives the same texts as 50, so a number
// without a form of its own falls back to that one. The fraction is in nanoseconds and the texts
// carry milliseconds: 123456789 becomes .123.
TEST(BoundArray, DateTextsOfEachFormatAndTheirReading) {
  const tagGXDate d{1999, 2, 3};
  const tagGXTime t{4, 5, 6};
  const tagGXTimestamp ts{1999, 2, 3, 4, 5, 6, 123456789};
  struct Case {
    unsigned short format;
    const char* date;
    const char* time;
    const char* timestamp;
  };
  const Case cases[] = {
      {48, "1999-02-03", "04:05:06", "1999-02-03-04.05.06.123"},
      {50, "1999-02-03", "04:05:06", "1999-02-03 04:05:06.123"},
      {52, "02/03/1999", "04:05:06", "1999-02-03 04:05:06.123"},
      {56, "02-03-1999", "04:05:06", "02-03-1999 04:05:06.123"},
      {99, "1999-02-03", "04:05:06", "1999-02-03 04:05:06.123"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    GXBoundArray a(3, nullptr, 0, 4);
    ASSERT_EQ(a.SetDate(1, &d, 0, c.format), GX_OK);
    ASSERT_EQ(a.SetTime(2, &t, 0, c.format), GX_OK);
    ASSERT_EQ(a.SetTimestamp(3, &ts, 0, c.format), GX_OK);
    EXPECT_EQ(TextAt(*a.GetVal(1)), c.date);
    EXPECT_EQ(TextAt(*a.GetVal(2)), c.time);
    EXPECT_EQ(TextAt(*a.GetVal(3)), c.timestamp);
    // At width 4 the length is the number of characters, without the terminator.
    EXPECT_EQ(a.LengthAt(*a.GetVal(3), 0), static_cast<int64_t>(std::strlen(c.timestamp)));
  }
  // The Oracle form of a time and a timestamp (the fraction dropped).
  GXBoundArray o(2, nullptr, 0, 2);
  ASSERT_EQ(o.SetTime(1, &t, 0, 7), GX_OK);
  // A time has no date, so the year 0 is stored as 100, 100 and month and day as 0; 04:05:06
  // becomes 5, 6, 7 by the added 1.
  EXPECT_EQ(o.GetVal(1)->values, (std::vector<uint8_t>{100, 100, 0, 0, 5, 6, 7}));
  ASSERT_EQ(o.SetTimestamp(2, &ts, 0, 7), GX_OK);
  tagGXTimestamp back{};
  ASSERT_EQ(o.GetTimestamp(2, &back, 7), GX_OK);
  EXPECT_EQ(std::vector<int>({back.year, back.month, back.day, back.hour, back.minute, back.second, back.fraction}),
            std::vector<int>({1999, 2, 3, 4, 5, 6, 0}));
  // A year whose text would not fit its slot is refused, not cut.
  GXBoundArray wide(1, nullptr, 0, 4);
  // Each field prints as eleven characters with its sign, so the six of them alone come to 66
  // before any separator.
  const tagGXTimestamp huge{-2000000000, -2000000000, -2000000000, -2000000000, -2000000000, -2000000000, 0};
  EXPECT_EQ(wide.SetTimestamp(1, &huge, 0, 56), GXE_NOTAVAILABLE);
  EXPECT_EQ(wide.GetVal(1)->rows, 0u);
}

// Output values as a driver writes them into row 0, read by the getters.
TEST(BoundArray, GettersParseTheTextsADriverWrote) {
  // The text goes in through SetString, so the parameter's type is text, and the date and time
  // getters must parse it all the same.
  auto withText = [](GXBoundArray& a, unsigned long index, const char* text) {
    ASSERT_EQ(a.SetString(index, text, 0), GX_OK);
  };
  struct TimeCase {
    const char* text;
    unsigned short format;
    tagGXTime expected;
  };
  // The PM mark adds 12 except at noon: 10:30PM is 22:30 but 12:05PM stays 12:05. A colon before
  // the last digits of the long form sets off milliseconds, which a time drops. A text with a date
  // alone gives 0:00:00.
  const TimeCase times[] = {
      {"Jan 15 1999 10:30PM", 50, {22, 30, 0}},
      {"Jan 15 1999 12:05PM", 50, {12, 5, 0}},
      {"Jan 15 1999 09:15AM", 56, {9, 15, 0}},
      // The server's long form, and the forms the setters write.
      {"Jan 15 1999 10:30:05:250PM", 56, {22, 30, 5}},
      {"01-15-1999 22:30:05.250", 56, {22, 30, 5}},
      {"22:30:05", 56, {22, 30, 5}},
      {"01-15-1999", 56, {0, 0, 0}},
      {"23:59:58", 48, {23, 59, 58}},
      {"01:02:03", 52, {1, 2, 3}},
  };
  for (const TimeCase& c : times) {
    SCOPED_TRACE(c.text);
    GXBoundArray a(1, nullptr, 0, 4);
    withText(a, 1, c.text);
    // Starts at -1 so that a zero in the result proves the getter wrote it, as for the text that
    // holds only a date.
    tagGXTime t{-1, -1, -1};
    ASSERT_EQ(a.GetTime(1, &t, c.format), GX_OK);
    EXPECT_EQ(std::vector<int>({t.hour, t.minute, t.second}),
              std::vector<int>({c.expected.hour, c.expected.minute, c.expected.second}));
  }
  struct DateCase {
    const char* text;
    unsigned short format;
    tagGXDate expected;
  };
  // The text's own shape counts, not just the format number: 12/31/1999 under format 48 is read
  // month first, although that format writes the year first. An unknown month name gives month 0
  // and the rest is still read.
  const DateCase dates[] = {
      {"Mar 15 1999 10:30PM", 50, {1999, 3, 15}},
      {"Xyz 15 1999", 56, {1999, 0, 15}},
      {"12/31/1999", 48, {1999, 12, 31}},
      {"{d '2001-02-03'}", 52, {2001, 2, 3}},
      {"12/31", 48, {-1, 12, 31}},  // what the text does not give stays
      {"12-31-1999 23:59:58.998", 56, {1999, 12, 31}},
      {"1999-12-31", 50, {1999, 12, 31}},
  };
  for (const DateCase& c : dates) {
    SCOPED_TRACE(c.text);
    GXBoundArray a(1, nullptr, 0, 4);
    withText(a, 1, c.text);
    tagGXDate d{-1, -1, -1};
    ASSERT_EQ(a.GetDate(1, &d, c.format), GX_OK);
    EXPECT_EQ(std::vector<int>({d.year, d.month, d.day}),
              std::vector<int>({c.expected.year, c.expected.month, c.expected.day}));
  }
  GXBoundArray a(1, nullptr, 0, 4);
  withText(a, 1, "1999-02-03-04.05.06.250");
  tagGXTimestamp ts{};
  ASSERT_EQ(a.GetTimestamp(1, &ts, 48), GX_OK);
  // 250 milliseconds times 1000000 is 250000000.
  EXPECT_EQ(ts.fraction, 250000000) << "milliseconds back to nanoseconds";
  EXPECT_EQ(ts.second, 6);
  // Timestamps of format 56 keep their seconds and milliseconds in every
  // form that carries them; the short server form has none.
  struct StampCase {
    const char* text;
    std::vector<int> expected;  // year, month, day, hour, minute, second, millisecond
  };
  const StampCase stamps[] = {
      {"Feb  3 1999  4:05PM", {1999, 2, 3, 16, 5, 0, 0}},
      {"Feb  3 1999  4:05:06:250PM", {1999, 2, 3, 16, 5, 6, 250}},
      {"02-03-1999 16:05:06.250", {1999, 2, 3, 16, 5, 6, 250}},
      {"02-03-1999", {1999, 2, 3, 0, 0, 0, 0}},
  };
  for (const StampCase& c : stamps) {
    SCOPED_TRACE(c.text);
    GXBoundArray b(1, nullptr, 0, 4);
    withText(b, 1, c.text);
    // The -1 values would show through in any field the getter left alone; the cases expect 0
    // where the text has no time, seconds or milliseconds.
    tagGXTimestamp t{-1, -1, -1, -1, -1, -1, -1};
    ASSERT_EQ(b.GetTimestamp(1, &t, 56), GX_OK);
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.hour, t.minute, t.second, t.fraction / 1000000}),
              c.expected);
  }
  // What SetTimestamp stores for format 56 reads back whole.
  GXBoundArray round(1, nullptr, 0, 4);
  // The fraction is a whole number of milliseconds, 998, because digits below that would be lost
  // in the text and the comparison would fail.
  tagGXTimestamp in{2026, 12, 29, 23, 59, 58, 998000000};
  ASSERT_EQ(round.SetTimestamp(1, &in, 0, 56), GX_OK);
  tagGXTimestamp back{};
  ASSERT_EQ(round.GetTimestamp(1, &back, 56), GX_OK);
  EXPECT_EQ(std::vector<int>({back.year, back.month, back.day, back.hour, back.minute, back.second, back.fraction}),
            std::vector<int>({2026, 12, 29, 23, 59, 58, 998000000}));
}

TEST(BoundArray, TypedGettersReadRowZeroOnlyWhenItHoldsEnough) {
  GXBoundArray a(4, nullptr, 0, 4);
  ASSERT_EQ(a.SetDouble(1, 2.5, 0), GX_OK);
  // 0xFFFF has all 16 bits set, so it reads back below as the signed short -1.
  ASSERT_EQ(a.SetShort(2, 0xFFFF, 0), GX_OK);
  ASSERT_EQ(a.SetBytes(3, reinterpret_cast<const unsigned char*>("hello"), 5, 0), GX_OK);
  double dbl = 0;
  ASSERT_EQ(a.GetDouble(1, &dbl), GX_OK);
  EXPECT_EQ(dbl, 2.5);
  // An output float returned as a double (data length 8).
  float f = 0;
  // Parameter 1 holds a double already; the data length tells GetFloat to read eight bytes and
  // narrow them. 2.5 is exact in both types, so the equality is safe to test.
  a.GetVal(1)->dataLength = 8;
  ASSERT_EQ(a.GetFloat(1, &f), GX_OK);
  EXPECT_EQ(f, 2.5f);
  short s = 0;
  ASSERT_EQ(a.GetShort(2, &s), GX_OK);
  EXPECT_EQ(s, -1);
  GXPtr<IGXBuffer> buffer;
  ASSERT_EQ(a.GetBytes(3, buffer.put()), GX_OK);
  ASSERT_TRUE(buffer);
  // Built from address and size, because the buffer holds the five bytes with no terminator
  // promised.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->GetAddress()), buffer->GetSize()), "hello");
  // Parameter 4 holds nothing; parameter 2 holds two bytes, not eight.
  long l = 0;
  EXPECT_EQ(a.GetLong(4, &l), GXE_NOTAVAILABLE);
  EXPECT_EQ(a.GetDouble(2, &dbl), GXE_NOTAVAILABLE);
  EXPECT_EQ(a.GetInt(1, nullptr), GXE_POINTER);
  char text[8];
  // A buffer of size 0 has no room even for the terminator, so it is refused like a null pointer.
  EXPECT_EQ(a.GetString(1, text, 0), GXE_POINTER);
}

// The match is exact, in letter case and in length. Anything else gives 0, which is the month that
// the date getter reports for "Xyz 15 1999".
TEST(BoundArray, MonthNames) {
  EXPECT_EQ(GetMonth("Jan"), 1);
  EXPECT_EQ(GetMonth("Dec"), 12);
  EXPECT_EQ(GetMonth("jan"), 0);
  EXPECT_EQ(GetMonth("January"), 0);
  EXPECT_EQ(GetMonth(nullptr), 0);
}

}  // namespace
