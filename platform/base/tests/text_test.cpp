// The shared text helpers: trimming and whole decimal numbers.
#include <gtest/gtest.h>

#include "gx/text.h"

namespace {

// The blanks are a set of characters, not a sequence. "\rx\r" stays whole when the set lacks the
// carriage return, and blanks inside the text are kept.
TEST(Text, TrimTakesTheBlanksGivenFromBothEnds) {
  struct Case {
    std::string_view text, blanks, trimmed;
  } cases[] = {
      {"  a b\t", " \t", "a b"}, {"\r\nx\r", " \t\r\n", "x"}, {"\rx\r", " \t", "\rx\r"},
      {"   ", " ", ""},          {"", " ", ""},               {"x", " ", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(gx::text::Trim(c.text, c.blanks), c.trimmed) << c.text;
}

TEST(Text, ParseDecimalTakesOnlyWholeNumbersUpToTheLimit) {
  struct Case {
    std::string_view text;
    uint32_t max;
    bool ok;
    uint32_t value;
  } cases[] = {
      {"0", 10, true, 0},           {"10", 10, true, 10},         {"11", 10, false, 7},
      {"4294967295", UINT32_MAX, true, UINT32_MAX},             {"4294967296", UINT32_MAX, false, 7},
      {"99999999999999999999999", UINT32_MAX, false, 7},        {"", 10, false, 7},
      {"-1", 10, false, 7},         {"+1", 10, false, 7},         {" 1", 10, false, 7},
      {"1 ", 10, false, 7},         {"1x", 10, false, 7},         {"007", 10, true, 7},
  };
  for (const Case& c : cases) {
    // Starts at 7 so that a refused text shows whether the output was touched: "11" with limit 10
    // must fail and leave 7. For "007" the parsed number is also 7, so there the returned flag is
    // what tells.
    uint32_t value = 7;
    EXPECT_EQ(gx::text::ParseDecimal(c.text, c.max, &value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text << ": untouched on failure";
  }
}

}  // namespace
