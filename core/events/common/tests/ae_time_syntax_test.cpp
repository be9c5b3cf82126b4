// Checking time specifications: what is accepted, what is refused, and the
// field texts and helpers the two generations share.
#include <string>

#include <gtest/gtest.h>

#include "ae_time.h"

namespace {

struct SyntaxCase {
  const char* text;
  bool accepted;
};

const SyntaxCase kSyntax[] = {
    {"*:*:* */*/*", true},
    {"0:0:0 */1/*", true},
    {"*:0,30:0 1-5/*/*", true},
    {"12:00:00 0/15/*", true},
    {"0:0:0 */1/* comment", true},    // what follows a blank after the month is ignored
    {"0:0:0 */1/*\tcomment", true},
    {"0:0:0 */1/*x", false},
    {" \t 0:0:0 */1/*", true},        // leading blanks and tabs
    {"0:0:0 \t  */1/*", true},        // several blanks between the parts
    {"00:00:00 */01/*", true},        // leading zeros
    {"23:59:59 6/31/12", true},
    {"0-23:0-59:0-59 0-6/1-31/1-12", true},
    {"1,2,3-5:0:0 */*/*", true},
    {"0: 0:0 */*/*", false},          // a blank after ':'
    {"0:0:0 */ 1/*", false},          // a blank after '/'
    {"0 :0:0 */*/*", false},
    {"24:0:0 */*/*", false},
    {"0:60:0 */*/*", false},
    {"0:0:60 */*/*", false},
    {"0:0:0 7/*/*", false},
    {"0:0:0 */0/*", false},
    {"0:0:0 */32/*", false},
    {"0:0:0 */*/0", false},
    {"0:0:0 */*/13", false},
    {"5-3:0:0 */*/*", false},         // a range whose end is below its start
    {"1,:0:0 */*/*", false},          // an empty item
    {",1:0:0 */*/*", false},
    {"1-:0:0 */*/*", false},
    {"*5:0:0 */*/*", false},          // '*' stands alone
    {"5*:0:0 */*/*", false},
    {"*,5:0:0 */*/*", false},
    {"0:0:0*/*/*", false},            // no blank between the parts
    {"0:0:0 */*", false},
    {"0:0 */*/*", false},
    {"", false},
    {" \t ", false},
    {"-1:0:0 */*/*", false},
    {"+1:0:0 */*/*", false},
    {"0:0:0 */30/2", false},          // February never has a 30th
    {"0:0:0 */31/2", false},
    {"0:0:0 */31/4,6,9,11", false},   // no 31st in months of 30 days
    {"0:0:0 */30,31/2", false},
    {"0:0:0 */29/2", true},           // leap years have one
    {"0:0:0 */31/4,5", true},
    {"0:0:0 1/31/2", true},           // a weekday list fires by weekday alone
    {"0:0:0 */*/2", true},
    {"99999999999999999999:0:0 */*/*", false},
};

TEST(AETimeSyntax, TableOfTexts) {
  for (const SyntaxCase& c : kSyntax) {
    GXAETime time;
    EXPECT_EQ(time.ValidateTime(c.text), c.accepted ? GX_OK : GXE_NOTAVAILABLE) << '"' << c.text << '"';
    std::string copy = c.text;
    EXPECT_EQ(ValidateTime(copy.data(), nullptr), c.accepted ? GX_OK : GXE_NOTAVAILABLE) << '"' << c.text << '"';
  }
}

TEST(AETimeSyntax, LongTextsAreRefused) {
  std::string text = "0:0:0 */*/* ";
  text.resize(GXAE_TIME_MAX, 'x');
  GXAETime time;
  EXPECT_EQ(time.ValidateTime(text.c_str()), GX_OK);
  text += 'x';
  EXPECT_EQ(time.ValidateTime(text.c_str()), GXE_NOTAVAILABLE);
  EXPECT_EQ(time.CalcNextTimeout(1'700'000'000), 0) << "a refused text fires never";
  EXPECT_STREQ(time.Field(GXAE_HOUR), "");
}

TEST(AETimeSyntax, FieldsAreCutAtTheSeparators) {
  GXAETime time;
  ASSERT_EQ(time.ValidateTime("  1,2:*:05-07\t \t0/1-3/*  rest"), GX_OK);
  const char* expected[] = {"1,2", "*", "05-07", "0", "1-3", "*"};
  for (int f = 0; f < GXAE_FIELDS; ++f) EXPECT_STREQ(time.Field(static_cast<GXAETimeField>(f)), expected[f]);

  // The first generation cuts the caller's text and fills the record when given one.
  char text[] = "10:20:30 */15/6 x";
  AETime record{};
  ASSERT_EQ(ValidateTime(text, &record), GX_OK);
  EXPECT_STREQ(record.hour, "10");
  EXPECT_STREQ(record.minute, "20");
  EXPECT_STREQ(record.second, "30");
  EXPECT_STREQ(record.weekday, "*");
  EXPECT_STREQ(record.day, "15");
  EXPECT_STREQ(record.month, "6");
  EXPECT_EQ(record.hour, text);
}

TEST(AETimeSyntax, Helpers) {
  const char* end = nullptr;
  EXPECT_EQ(ScanNumber("0042x", &end), 42u);
  EXPECT_STREQ(end, "x");
  EXPECT_EQ(ScanNumber("x", &end), 0u);
  EXPECT_STREQ(end, "x");

  const char* cursor = "1-5,7:rest";
  const char* start = cursor;
  EXPECT_EQ(CheckEntry(&cursor, 0, 23), start);
  EXPECT_STREQ(cursor, ":rest");
  cursor = "*:";
  EXPECT_NE(CheckEntry(&cursor, 0, 23), nullptr);
  EXPECT_STREQ(cursor, ":");
  for (const char* bad : {"", ":", "24", "3-1", "1,", "-1"}) {
    cursor = bad;
    EXPECT_EQ(CheckEntry(&cursor, 0, 23), nullptr) << bad;
    EXPECT_EQ(cursor, bad) << "the cursor stays on a refused field";
  }

  struct { int value; const char* field; int next; } next[] = {
      {5, "*", 5}, {5, "1-10", 5}, {5, "3,5", 5}, {5, "1,7,9", 7}, {5, "9,7", 7},
      {11, "1,7,9", 1}, {11, "3-4,2", 2}, {0, "0", 0}, {59, "10-20:", 10},
  };
  for (const auto& c : next) EXPECT_EQ(NextVal(c.value, c.field), c.next) << c.value << " in " << c.field;

  // Years since 1900; February by the Gregorian rule.
  EXPECT_EQ(MonthDays(0, 124), 31);
  EXPECT_EQ(MonthDays(1, 124), 29);  // 2024
  EXPECT_EQ(MonthDays(1, 123), 28);
  EXPECT_EQ(MonthDays(1, 200), 28);  // 2100 is not a leap year
  EXPECT_EQ(MonthDays(1, 100), 29);  // 2000 is
  EXPECT_EQ(MonthDays(3, 124), 30);

  // Days strictly between two dates (months 0-11).
  EXPECT_EQ(DiffDays(3, 10, 124, 3, 10, 124), 0);   // the same date
  EXPECT_EQ(DiffDays(3, 10, 124, 3, 12, 124), 1);
  EXPECT_EQ(DiffDays(3, 30, 124, 4, 31, 124), 30);  // 30 April -> 31 May
  EXPECT_EQ(DiffDays(11, 31, 124, 0, 1, 125), 0);   // over the year's end
  EXPECT_EQ(DiffDays(1, 1, 124, 1, 1, 125), 365);   // the same day a year later (2024 has 29 Feb)
  EXPECT_EQ(DiffDays(3, 12, 124, 3, 10, 125), 362);
}

}  // namespace
