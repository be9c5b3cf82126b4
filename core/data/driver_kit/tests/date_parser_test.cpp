// The free-form date parser: each form, the fields it sets and leaves, and
// the texts it refuses (a text that would store a wrong value is refused
// when it is parsed, never taken and failed later at the insert).
#include <gtest/gtest.h>

#include "driver_kit/date_parser.h"

namespace {

constexpr int16_t U = -1;  // a field the text leaves as it was

struct DateCase {
  const char* text;
  HRESULT result;
  tagGXDATETIME expected;  // year, month, day, hour, minute, second, millisecond, zone
};

TEST(DateParser, FormsSetTheirFieldsAndLeaveTheRest) {
  const DateCase cases[] = {
      {"{d '1999-12-31'}", GX_OK, {1999, 12, 31, U, U, U, U, U}},
      {"{t '23:59:58'}", GX_OK, {U, U, U, 23, 59, 58, U, U}},
      // Fractions are fractions of a second.
      {"{ts '1999-12-31 23:59:58.25'}", GX_OK, {1999, 12, 31, 23, 59, 58, 250, U}},
      {"{ts '2024-01-01 10:00:00.5'}", GX_OK, {2024, 1, 1, 10, 0, 0, 500, U}},
      {"1999-12-31", GX_OK, {1999, 12, 31, U, U, U, U, U}},
      {"2024-02-29 07:08:09.005", GX_OK, {2024, 2, 29, 7, 8, 9, 5, U}},
      {"9999-01-01 00:00:00.500", GX_OK, {9999, 1, 1, 0, 0, 0, 500, U}},
      {"2001-02-03 10:11:12.1234", GX_OK, {2001, 2, 3, 10, 11, 12, 123, U}},
      {"2024-01-01T10:20:30", GX_OK, {2024, 1, 1, 10, 20, 30, U, U}},
      {" 1999-12-31", GX_OK, {1999, 12, 31, U, U, U, U, U}},
      {"99-1-2", GX_OK, {99, 1, 2, U, U, U, U, U}},
      // Out of range or incomplete: refused at once.
      {"2000-13-45", GXE_NOTAVAILABLE, {2000, U, U, U, U, U, U, U}},
      {"1999-12", GXE_NOTAVAILABLE, {1999, 12, U, U, U, U, U, U}},
      {"{t '23-59'}", GXE_NOTAVAILABLE, {U, U, U, 23, U, U, U, U}},
      {"2024-01-01 24:00:00", GXE_NOTAVAILABLE, {2024, 1, 1, U, U, U, U, U}},
      {"99999999999999999999-1-1", GXE_NOTAVAILABLE, {U, U, U, U, U, U, U, U}},
      {"Sun Jan 31 23:59:58 PST 1999", GX_OK, {1999, 1, 31, 23, 59, 58, U, 8}},
      {"Sun Jan 31 23:59:58 1999", GX_OK, {1999, 1, 31, 23, 59, 58, U, U}},
      {"Sun Jan  5 23:59:58 PST 1999", GX_OK, {1999, 1, 5, 23, 59, 58, U, 8}},
      {"Sun Jan  5 23:59:58", GX_OK, {U, 1, 5, 23, 59, 58, U, U}},
      {"Mon Feb 1 01:02:03.4 GMT 2000", GX_OK, {2000, 2, 1, 1, 2, 3, 400, 0}},
      {"Tue Mar 2 10:00:00 IST 2001", GX_OK, {2001, 3, 2, 10, 0, 0, U, -7}},
      {"Sat Dec 25 12:00:00 NZDT 2010", GX_OK, {2010, 12, 25, 12, 0, 0, U, -12}},
      // Names in other cases are the same names.
      {"sun jan 31 23:59:58 1999", GX_OK, {1999, 1, 31, 23, 59, 58, U, U}},
      {" Wed DEC 1 00:00:00 2021", GX_OK, {2021, 12, 1, 0, 0, 0, U, U}},
      {"Jan", GXE_NOTAVAILABLE, {U, U, U, U, U, U, U, U}},
      {"", GXE_NOTAVAILABLE, {U, U, U, U, U, U, U, U}},
      {"Sun Foo 31 23:59:58 1999", GXE_NOTAVAILABLE, {U, U, U, U, U, U, U, U}},
      {"Sun Jan 31 1999", GXE_NOTAVAILABLE, {U, 1, 31, U, U, U, U, U}},
      {"Sun Jan 32 10:00:00 1999", GXE_NOTAVAILABLE, {U, 1, U, U, U, U, U, U}},
      {"Sun Jan 31 23:59:58 19999", GXE_NOTAVAILABLE, {U, 1, 31, 23, 59, 58, U, U}},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.text);
    tagGXDATETIME d{U, U, U, U, U, U, U, U};
    EXPECT_EQ(GXParseDate(&d, c.text, 0), c.result);
    const tagGXDATETIME& e = c.expected;
    EXPECT_EQ((std::vector<int>{d.year, d.month, d.day, d.hour, d.minute, d.second, d.millisecond, d.zone}),
              (std::vector<int>{e.year, e.month, e.day, e.hour, e.minute, e.second, e.millisecond, e.zone}));
  }
}

TEST(DateParser, NullArgumentsAreRefused) {
  tagGXDATETIME d{};
  EXPECT_EQ(GXParseDate(nullptr, "1999-01-01", 0), GXE_POINTER);
  EXPECT_EQ(GXParseDate(&d, nullptr, 0), GXE_NOTAVAILABLE);
}

}  // namespace
