// Join templates: prefixes dropped and replaced per operand, references
// found, and values written as SQL values.
#include <gtest/gtest.h>

#include "join_template.h"

namespace {

// In the third case the blanks and the "=" or "<" each start a new operand, so both "orders."
// prefixes go and both "customers." prefixes become "!". In "orders.orders.x" the second prefix
// belongs to the same operand and stays.
TEST(JoinTemplate, PrefixesAreDroppedAndReplacedOncePerOperand) {
  struct Case {
    const char *source, *own, *parent, *expected;
  } cases[] = {
      {"orders.cust_id = customers.id", "orders.", "customers.", "cust_id = !id"},
      {"customers.id=orders.cust_id", "orders.", "customers.", "!id=cust_id"},
      {"orders.a=customers.b AND orders.c<customers.d", "orders.", "customers.", "a=!b AND c<!d"},
      {"orders.orders.x = 1", "orders.", "customers.", "orders.x = 1"},         // once per operand
      {"xorders.y = 1", "orders.", "customers.", "xy = 1"},                      // not bound to word starts
      {"id = customers.id", "", "customers.", "id = !id"},                       // a node without a name
      {"a.id = b.id", "a.", "", "id = b.id"},                                    // no parent prefix
  };
  for (const Case& c : cases) EXPECT_EQ(GXJoinCopyRem(c.source, c.own, c.parent), c.expected) << c.source;
}

TEST(JoinTemplate, ReferencesAreFoundOrTheTemplateStandsAsItIs) {
  // "cust_id = " takes 10 bytes, so the first marker is at offset 10, and "!id" has length 3. In
  // the second reference the dot and the underscore belong to the name, which gives length 6.
  auto params = GXJoinParams("cust_id = !id AND x = '!a.b_c'");
  ASSERT_TRUE(params);
  ASSERT_EQ(params->size(), 2u);
  EXPECT_EQ((*params)[0].offset, 10u);
  EXPECT_EQ((*params)[0].length, 3u);
  EXPECT_EQ((*params)[1].length, 6u);
  // The quote must stand on both sides, here at 4 and 7; the next two have it on one side only and
  // give 0.
  EXPECT_EQ(GXJoinQuoteAround("x = '!a'", {5, 2}), '\'');
  EXPECT_EQ(GXJoinQuoteAround("x = '!a", {5, 2}), 0);
  EXPECT_EQ(GXJoinQuoteAround("x = !a'", {4, 2}), 0);

  EXPECT_TRUE(GXJoinParams("a != !id")->empty());   // the "!" of "!=" is no reference
  // A bare marker at the end also discards the "!id" found before it.
  EXPECT_TRUE(GXJoinParams("a = !id OR b !")->empty());
  // Too long gives no table at all, which differs from the empty tables above.
  EXPECT_FALSE(GXJoinParams(std::string(70000, 'x')));
}

// Without a quote from the template the value gets outer quotes and its inner ones are doubled.
// With one, the outer quotes are already there, so O'Brien becomes O''Brien. Backslashes pass
// unchanged.
TEST(JoinTemplate, ValuesAreWrittenAsValues) {
  struct Case {
    const char* text;
    bool isNumber;
    char quote;
    bool ok;
    const char* written;
  } cases[] = {
      {"42", true, 0, true, "42"},
      {"-1.5e3", true, 0, true, "-1.5e3"},
      {"42 OR 1=1", true, 0, false, ""},
      {"", true, 0, false, ""},
      {"1e", true, 0, false, ""},
      {"O'Brien", false, 0, true, "'O''Brien'"},
      {"1 OR 1=1", false, 0, true, "'1 OR 1=1'"},
      {"x' OR '1'='1", false, 0, true, "'x'' OR ''1''=''1'"},
      {"O'Brien", false, '\'', true, "O''Brien"},            // the condition quotes it
      {"say \"hi\" it's", false, '"', true, "say \"\"hi\"\" it's"},
      {"back\\slash", false, 0, true, "'back\\slash'"},
  };
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(GXAppendJoinValue(out, c.text, c.isNumber, c.quote), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out, c.written) << c.text;
    }
  }
}

}  // namespace
