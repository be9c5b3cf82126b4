// Caching criteria: parsing the policy text, matching input values against
// the expressions, the cache key bytes, comparing criteria, and what is refused.
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cond_val_list.h"
#include "reposit_test_support.h"

using namespace repotest;

namespace {

using Items = std::vector<std::pair<std::string, std::string>>;

// Copies the list into plain string pairs, which the tests can compare with == and print on
// failure.
Items ItemsOf(const GXCondValList& list) {
  Items items;
  for (const GXCondVal& c : list.Items()) items.emplace_back(c.Name(), c.Expression());
  return items;
}

struct ParseCase {
  const char* text;
  Items expected;  // in list order: the reverse of the text
};

TEST(Criteria, ParsesItemsIntoAReversedListOfNamesAndExpressions) {
  // The rows fix the corner cases of the split. Empty items between commas vanish, only the first
  // "=" separates name from expression ("a=x=y" gives "a" and "x=y"), and a missing or empty
  // expression becomes "*". An "=" with no name before it is skipped, so "=x" is an item named
  // "x". Blanks are kept: "a, b" names " b".
  const ParseCase cases[] = {
      {nullptr, {}},
      {"", {}},
      {"a", {{"a", "*"}}},
      {"a,b", {{"b", "*"}, {"a", "*"}}},
      {"qty=1-10|20,region=EU|US", {{"region", "EU|US"}, {"qty", "1-10|20"}}},
      {"a=", {{"a", "*"}}},
      {"a=x=y", {{"a", "x=y"}}},
      {",,a,,b,", {{"b", "*"}, {"a", "*"}}},
      {"=x", {{"x", "*"}}},
      {"a,=5", {{"5", "*"}, {"a", "*"}}},
      {"a, b", {{" b", "*"}, {"a", "*"}}},
  };
  for (const ParseCase& c : cases) {
    GXCondValList list(c.text);
    EXPECT_TRUE(list.Valid());
    EXPECT_EQ(ItemsOf(list), c.expected) << (c.text ? c.text : "(null)");
  }
}

TEST(Criteria, RefusesATextTooLongToParseInsteadOfCuttingIt) {
  // Cut short, "...,b" would lose "b", and results for different b would be shared.
  std::string longest(GX_CRITERIA_TEXT_MAX - 2, 'a');
  longest += ",b";
  // Exactly GX_CRITERIA_TEXT_MAX characters, the longest text accepted; both items must survive.
  // One more character makes the list invalid.
  EXPECT_TRUE(GXCondValList(longest.c_str()).Valid());
  EXPECT_EQ(GXCondValList(longest.c_str()).Items().size(), 2u);
  EXPECT_FALSE(GXCondValList((longest + "c").c_str()).Valid());
}

// Copies the whole value union, not just the member that `type` uses, so the caller's remaining
// bytes arrive unchanged. The helpers below therefore start from a zeroed GXVALUE.
tagGXVAL Number(uint16_t type, GXVALUE value) {
  tagGXVAL v{};
  v.vt = type;
  std::memcpy(&v.iVal, &value, sizeof value);
  return v;
}
tagGXVAL I4(int32_t n) { GXVALUE v{}; v.lVal = n; return Number(GXVT_I4, v); }
tagGXVAL I2(int16_t n) { GXVALUE v{}; v.iVal = n; return Number(GXVT_I2, v); }
tagGXVAL UI2(uint16_t n) { GXVALUE v{}; v.uiVal = n; return Number(GXVT_UI2, v); }
tagGXVAL UI4(uint32_t n) { GXVALUE v{}; v.ulVal = n; return Number(GXVT_UI4, v); }
tagGXVAL R4(float n) { GXVALUE v{}; v.fltVal = n; return Number(GXVT_R4, v); }
tagGXVAL R8(double n) { GXVALUE v{}; v.dblVal = n; return Number(GXVT_R8, v); }
tagGXVAL Bool(int16_t n) { GXVALUE v{}; v.boolVal = n; return Number(GXVT_BOOL, v); }
// The cast fixes the sign whatever plain char is on the platform: 0xC0 is stored as -64.
tagGXVAL I1(char c) { GXVALUE v{}; v.cVal = static_cast<int8_t>(c); return Number(GXVT_I1, v); }
tagGXVAL UI1(unsigned char c) { GXVALUE v{}; v.bVal = c; return Number(GXVT_UI1, v); }
// Borrows the pointer without copying, so `s` must outlive the value; the string literals in the
// table do.
tagGXVAL Text(const char* s) {
  tagGXVAL v{};
  v.vt = GXVT_STR | GXVT_BYREF;  // the flag bit is masked off before the type test
  v.pstrVal = const_cast<char*>(s);
  return v;
}

struct MatchCase {
  const char* expression;
  tagGXVAL value;
  bool accepted;
  const char* what;
};

// Expressions are read from left to right and the first alternative that accepts ends the reading,
// so a malformed tail matters only to values not accepted before it. In "1-5-9", 3 is accepted by
// 1-5, while 6 and 9 go on to the second dash and are refused. In "-5--1" the first and last
// dashes are signs and the middle one makes the range.
TEST(Criteria, MatchesValuesAgainstAlternativesAndRangesOfTheirType) {
  // The out-of-range rows pair each bound with the value it would turn into if it were cut to the
  // type's width: 4294967297 is 2^32 + 1 and would become 1, 65537 would become 1 in 16 bits, and
  // 32768 would become -32768. A match there would mean that the bound had wrapped. In the last
  // row, "\x10-\xf0" runs from 16 to 240 for unsigned bytes, but from 16 to -16 for signed ones,
  // which no value satisfies.
  const MatchCase cases[] = {
      {"1-10|20", I4(1), true, "low end of a range"},
      {"1-10|20", I4(7), true, "inside a range"},
      {"1-10|20", I4(10), true, "high end of a range"},
      {"1-10|20", I4(20), true, "second alternative"},
      {"1-10|20", I4(0), false, "below"},
      {"1-10|20", I4(11), false, "between"},
      {"1-10|20", I4(19), false, "just below the single value"},
      {"0x10", I4(16), true, "hexadecimal"},
      {"010", I4(8), true, "octal"},
      {"-5--1", I4(-3), true, "negative range"},
      {"1-5-9", I4(3), true, "the first alternative accepts before the second dash is seen"},
      {"1-5-9", I4(6), false, "a second dash ends the match"},
      {"1-5-9", I4(9), false, "a second dash ends the match"},
      {"1|", I4(2), false, "a bar at the end"},
      {"1|", I4(1), true, "accepted before the dangling bar"},
      {"1-", I4(1), false, "a dash at the end"},
      {"x|5", I4(5), false, "not a number"},
      {"5;6", I4(6), false, "another character"},
      {"*", I4(123456), true, "star"},
      {"100-200", I2(150), true, "16-bit"},
      {"65535", UI2(65535), true, "unsigned 16-bit"},
      {"0xFFFFFFFF", UI4(0xFFFFFFFFu), true, "unsigned 32-bit"},
      {"4294967297", UI4(1), false, "a bound past 32 bits does not wrap"},
      {"0-4294967297", UI4(5), false, "nor as the high end"},
      {"4294967296|7", UI4(7), true, "an alternative that does not fit accepts nothing; the next counts"},
      {"4294967296|7", UI4(0), false, "an alternative that does not fit accepts nothing"},
      {"-1", UI4(0xFFFFFFFFu), false, "a negative bound for an unsigned value"},
      {"65537", UI2(1), false, "past 16 bits"},
      {"32768", I2(-32768), false, "past the signed 16-bit range"},
      {"2147483648", I4(INT32_MIN), false, "past the signed 32-bit range"},
      {"99999999999999999999", I4(-1), false, "past the reader's range"},
      {"1", Bool(1), true, "boolean"},
      {"0", Bool(1), false, "boolean"},
      {"0.1", R4(0.1f), true, "single floats compare as single floats"},
      {"0.5-1.5", R8(1.0), true, "double range"},
      {"0.5-1.5", R8(1.6), false, "double range"},
      {"a-c|x", I1('a'), true, "byte range"},
      {"a-c|x", I1('c'), true, "byte range"},
      {"a-c|x", UI1('x'), true, "single byte"},
      {"a-c|x", UI1('d'), false, "byte outside"},
      {"\\-|\\|", UI1('-'), true, "escaped dash"},
      {"\\-|\\|", UI1('|'), true, "escaped bar"},
      {"\\", UI1('\\'), false, "a backslash with nothing after it"},
      {"\x10-\xf0", UI1(0xC0), true, "unsigned bytes compare unsigned"},
      {"\x10-\xf0", I1(static_cast<char>(0xC0)), false, "signed bytes compare signed: 0xf0 is below 0x10"},
      {"EU|US", Text("EU"), true, "text alternative"},
      {"EU|US", Text("US"), true, "text alternative"},
      {"EU|US", Text("eu"), false, "case matters"},
      {"EU|US", Text("EUR"), false, "exact only"},
      {"a-c", Text("b"), false, "no ranges for texts"},
      {"a-c", Text("a-c"), true, "no ranges for texts"},
  };
  for (const MatchCase& c : cases) {
    GXCondVal criterion("v", c.expression);
    EXPECT_EQ(criterion.MatchVal(c.value), c.accepted) << c.expression << ": " << c.what;
  }
}

TEST(Criteria, RefusesValuesOfOtherTypesUnlessTheExpressionIsStar) {
  GXPtr<IGXValList> object = NewList();
  tagGXVAL v{};
  v.vt = GXVT_UNKNOWN;
  // The value only borrows this pointer here; `object` keeps the list alive for the whole test.
  v.punkVal = object.get();
  EXPECT_FALSE(GXCondVal("v", "x").MatchVal(v));
  EXPECT_TRUE(GXCondVal("v", "*").MatchVal(v));

  // "*" accepts the object, but it has no key bytes: nothing is stored or found under it.
  GXPtr<IGXValList> inputs = NewList();
  inputs->SetVal("obj", &v);
  GXCondValList criteria("obj");
  std::string key;
  EXPECT_FALSE(criteria.MakeHashKey(inputs.get(), key));
  EXPECT_EQ(criteria.MatchAndCreate(inputs.get()), nullptr);
}

// Builds the string byte by byte because key bytes contain zeros, at which a string made from a
// literal would end.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

TEST(Criteria, KeyBytesAreTheNamesTypesAndValuesInListOrder) {
  GXCondValList criteria("qty=1-10,region=EU|US");
  GXPtr<IGXValList> inputs = List({{"qty", 7}, {"region", "EU"}, {"other", "ignored"}});

  // One leading blank, then for each criterion its name, a 4-byte big-endian type and the value.
  // Text goes in without a terminator and a number fills 8 bytes, low byte first, which gives 28
  // bytes here. "region" precedes "qty" because parsing reverses the list, and "other" is left out
  // because no criterion names it.
  const std::string expected = " region" + Bytes({0, 0, 0, 30}) + "EU" + "qty" + Bytes({0, 0, 0, 3}) +
                               Bytes({7, 0, 0, 0, 0, 0, 0, 0});
  std::string key;
  ASSERT_TRUE(criteria.MakeHashKey(inputs.get(), key));
  EXPECT_EQ(key, expected);

  auto values = criteria.MatchAndCreate(inputs.get());
  ASSERT_NE(values, nullptr);
  // Storing takes its key from MatchAndCreate and a lookup from MakeHashKey. If the two differed
  // by one byte, a stored result would never be found.
  EXPECT_EQ(values->GetHashKey(), expected) << "the stored key equals the lookup key";
  ASSERT_EQ(values->Items().size(), 2u);
  EXPECT_FALSE(values->Items()[0].IsCriterion());
  EXPECT_STREQ(values->Items()[0].Value().pstrVal, "EU") << "values are copies";

  std::string empty;
  EXPECT_TRUE(GXCondValList(nullptr).MakeHashKey(inputs.get(), empty));
  EXPECT_EQ(empty, " ") << "no criteria: every result shares one key";
}

TEST(Criteria, KeyBytesIgnoreWhatANumberTypeDoesNotUse) {
  // The same 16-bit number, once with stray bytes in the rest of the value field.
  GXVALUE clean{};
  clean.iVal = 5;
  GXVALUE stray{};
  // The low 16 bits are 5, as in `clean`; 0xABCD lies in the upper half, which a GXVT_I2 value
  // does not use.
  stray.ulVal = 0xABCD0005u;
  GXPtr<IGXValList> a = NewList();
  GXPtr<IGXValList> b = NewList();
  SetTyped(a.get(), "n", GXVT_I2, clean);
  SetTyped(b.get(), "n", GXVT_I2, stray);

  GXCondValList criteria("n");
  std::string keyA, keyB;
  ASSERT_TRUE(criteria.MakeHashKey(a.get(), keyA));
  ASSERT_TRUE(criteria.MakeHashKey(b.get(), keyB));
  EXPECT_EQ(keyA, keyB);
  // Type 2, then the number widened to 8 bytes with zeros. Were the value field copied as it lies,
  // the stray bytes would give equal inputs different keys and the cache would miss.
  EXPECT_EQ(keyA, " n" + Bytes({0, 0, 0, 2, 5, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Criteria, AMissingOrRefusedInputGivesNoKeyAndNoMatch) {
  GXCondValList criteria("a,b=1-3");
  std::string key;
  EXPECT_FALSE(criteria.MakeHashKey(List({{"a", 1}}).get(), key)) << "b missing";
  EXPECT_EQ(criteria.MatchAndCreate(List({{"a", 1}}).get()), nullptr);
  EXPECT_EQ(criteria.MatchAndCreate(List({{"a", 1}, {"b", 4}}).get()), nullptr) << "b refused";
  // b = 4 lies outside 1-3 and still gets a key. Such a lookup finds nothing, since MatchAndCreate
  // refuses to make the values a result would be stored under.
  EXPECT_TRUE(criteria.MakeHashKey(List({{"a", 1}, {"b", 4}}).get(), key))
      << "lookups do not test the expressions";
  EXPECT_NE(criteria.MatchAndCreate(List({{"a", 1}, {"b", 3}}).get()), nullptr);
}

TEST(Criteria, EqualCriteriaNameTheSameItemsInAnyOrder) {
  struct Case {
    const char* newer;
    // Unlike `newer`, not null in any row, so the failure message prints it without a test.
    const char* older;
    bool same;
  };
  // "a" against "a,b" appears both ways round, since checking only that one list's items occur in
  // the other would pass one of them. "a=" equals "a" because both parse to the expression "*".
  const Case cases[] = {
      {"a,b", "b,a", true},  {"a", "a,b", false},    {"a,b", "a", false},
      {"a=1", "a=2", false}, {"a=", "a", true},      {"a=1-3,b=x", "b=x,a=1-3", true},
      {nullptr, "", true},   {"a,b", "a,b,c", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GXCondValList(c.newer).IsSameExpr(GXCondValList(c.older)), c.same)
        << (c.newer ? c.newer : "(null)") << " vs " << c.older;
  }
}

}  // namespace
