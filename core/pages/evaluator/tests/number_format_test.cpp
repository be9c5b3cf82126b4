// Number patterns: integers and doubles through the conversion that "fmt"
// uses, in the C locale and, with glibc's own number formatting as the
// oracle, in German and French.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <langinfo.h>
#include <limits>

#include "eval_test_support.h"

EVALTEST_LSAN_SUPPRESSIONS

namespace {

// The pointer is kept only so that a namespace-scope initialiser makes the call, which registers
// the environment before main runs the tests. GoogleTest owns the object after that and deletes
// it, so nothing here may free it.
const auto* const g_locales = ::testing::AddGlobalTestEnvironment(new evaltest::CompiledLocales({"de_DE", "fr_FR"}));

struct Formatted {
  // Tests that expect a failure look at this alone, because text stays empty unless the conversion
  // returned GX_OK.
  HRESULT hr;
  std::string text;
};

// A value of a data type through ResultConvertToString, as "fmt" formats it.
Formatted Convert(tagGXDBTYPE type, const std::vector<uint8_t>& value, const char* pattern,
                  unsigned long scale = 0, IGXNLSEnvironment* nls = nullptr) {
  // A new evaluator for every conversion, so no case can depend on what an earlier one left
  // behind.
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXEvalFunc* fmt = mgr->GetFunc("fmt", 3);
  GXPtr<IGXBuffer> out;
  // An empty vector is passed as a null pointer with size 0, which gives the tests a way to send a
  // value that has no bytes.
  Formatted f{fmt->ResultConvertToString(type, 0, scale, value.empty() ? nullptr : value.data(),
                                         static_cast<unsigned>(value.size()), pattern, out.put(), nullptr,
                                         mgr.get(), nls),
              {}};
  // GetFunc's result is a raw counted pointer, unlike the GXPtr objects around it, so it has to be
  // released by hand on this single path.
  fmt->DecRef();
  if (f.hr == GX_OK) f.text = evaltest::BufferText(out.get());
  return f;
}

Formatted Int(int32_t v, const char* pattern, IGXNLSEnvironment* nls = nullptr) {
  return Convert(GXDT_INT, evaltest::Bytes(v), pattern, 0, nls);
}
// The scale comes before the environment here, while Int has no scale at all. A call that passes
// an environment must therefore write the 0 out.
Formatted Dbl(double v, const char* pattern, unsigned long scale = 0, IGXNLSEnvironment* nls = nullptr) {
  return Convert(GXDT_DOUBLE, evaltest::Bytes(v), pattern, scale, nls);
}

struct IntCase {
  int32_t value;
  // Null means no pattern at all, which is a different case from a pattern with an empty section
  // such as "0;".
  const char* pattern;
  const char* text;
};

class IntegerPatterns : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerPatterns, CLocale) {
  const IntCase& c = GetParam();
  Formatted f = Int(c.value, c.pattern);
  // Stops the case on a failed conversion, since comparing the empty text would only add a second,
  // misleading message.
  ASSERT_EQ(f.hr, GX_OK) << c.value << " " << (c.pattern ? c.pattern : "(null)");
  EXPECT_EQ(f.text, c.text) << c.value << " " << (c.pattern ? c.pattern : "(null)");
}

// The rows fix several rules. Zeros in the pattern set a minimum width across groups, so 5 with
// "0,000" is "0,005". The minus goes before literal text, giving "-$1,234". A second section
// replaces the minus, so "(#,##0)" shows -1234 as "(1,234)", and an empty one as in "0;" leaves -7
// as "7". Zero with "#" still shows a digit. INT32_MIN has a magnitude of 2147483648, one more
// than an int32_t can hold, so negating it in 32 bits would overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, IntegerPatterns,
    ::testing::Values(IntCase{1234567, "#,##0", "1,234,567"}, IntCase{5, "#,##0", "5"},
                      IntCase{5, "0,000", "0,005"}, IntCase{-1234, "$#,##0", "-$1,234"},
                      IntCase{-1234, "#,##0;(#,##0)", "(1,234)"}, IntCase{1234, "#,##0;(#,##0)", "1,234"},
                      IntCase{5, "0.00", "5.00"}, IntCase{-5, "0.00 EUR", "-5.00 EUR"},
                      IntCase{42, "000", "042"}, IntCase{0, "#", "0"}, IntCase{123, "#", "123"},
                      IntCase{7, nullptr, "7"}, IntCase{-7, nullptr, "-7"}, IntCase{-7, "0;", "7"},
                      IntCase{INT32_MIN, "#,##0", "-2,147,483,648"}, IntCase{INT32_MIN, "0", "-2147483648"},
                      IntCase{INT32_MAX, "#,##0", "2,147,483,647"}));

// The plain test can share its name with the parameterised suite because the instantiation prefix
// makes the other one "Table/IntegerPatterns". The expected text is that of a 64-bit long.
TEST(IntegerPatterns, MostNegativeLong) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXEvalFunc* fmt = mgr->GetFunc("fmt", 3);
  // ResultFmtLong writes into a buffer the caller supplies, whereas ResultConvertToString in
  // Convert hands one back, so this test creates its own.
  GXPtr<IGXBuffer> out = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  EXPECT_EQ(fmt->ResultFmtLong(LONG_MIN, "#,##0", out.get(), nullptr, mgr.get(), nullptr), GX_OK);
  EXPECT_EQ(evaltest::BufferText(out.get()), "-9,223,372,036,854,775,808");
  // The same call without the evaluator is refused with an error code, even for a value and
  // pattern as simple as these.
  EXPECT_EQ(fmt->ResultFmtLong(1, "0", out.get(), nullptr, nullptr, nullptr), GXE_NOTAVAILABLE);
  fmt->DecRef();
}

struct DoubleCase {
  double value;
  const char* pattern;
  // Number of decimals when there is no pattern: 1234.5 gives "1234.50" with scale 2 and "1235"
  // with scale 0. The rows that have a pattern pass 0 and take their decimals from the pattern.
  unsigned long scale;
  const char* text;
};

class DoublePatterns : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoublePatterns, CLocale) {
  const DoubleCase& c = GetParam();
  Formatted f = Dbl(c.value, c.pattern, c.scale);
  ASSERT_EQ(f.hr, GX_OK) << c.value << " " << (c.pattern ? c.pattern : "(null)");
  EXPECT_EQ(f.text, c.text) << c.value << " " << (c.pattern ? c.pattern : "(null)");
}

// Halves round away from zero, so 2.5 gives "3" and -2.5 gives "-3", where printf's usual
// half-to-even would give 2 and -2. The sign is settled after rounding: -0.4 with "0;(0)" becomes
// 0 and uses the first section. A "#" after the decimal point drops a trailing zero and a "0"
// keeps it, so 5.0 is "5" with "0.##" but "5.0" with "0.0#". The last literal is 2^53 + 1, which a
// double cannot hold, so the compiler already rounds it to the expected 9007199254740992.
INSTANTIATE_TEST_SUITE_P(
    Table, DoublePatterns,
    ::testing::Values(DoubleCase{1234.5, nullptr, 2, "1234.50"}, DoubleCase{1234.5, nullptr, 0, "1235"},
                      DoubleCase{5.125, "0.##", 0, "5.125"}, DoubleCase{5.0, "0.##", 0, "5"},
                      DoubleCase{5.0, "0.0#", 0, "5.0"}, DoubleCase{5.0, "0.00", 0, "5.00"},
                      DoubleCase{2.345, "0.00", 0, "2.35"}, DoubleCase{2.5, "0", 0, "3"},
                      DoubleCase{-2.5, "0", 0, "-3"}, DoubleCase{-0.4, "0;(0)", 0, "0"},
                      DoubleCase{1234567.891, "#,##0.00", 0, "1,234,567.89"},
                      DoubleCase{-1234.5, "#,##0.00;(#,##0.00)", 0, "(1,234.50)"},
                      DoubleCase{-0.5, "0.00", 0, "-0.50"}, DoubleCase{0.001, "0.00", 0, "0.00"},
                      DoubleCase{12.5, "0.00 %", 0, "12.50 %"}, DoubleCase{0.5, "#.##", 0, "0.5"},
                      // Beyond 32 bits, with and without a fraction.
                      DoubleCase{3e9, "0", 0, "3000000000"}, DoubleCase{-3e9, "#,##0", 0, "-3,000,000,000"},
                      DoubleCase{1e15, "#,##0", 0, "1,000,000,000,000,000"},
                      DoubleCase{1e20, "0.00", 0, "100000000000000000000.00"},
                      DoubleCase{9007199254740993.0, "0", 0, "9007199254740992"}));

TEST(NumberPatterns, TextAndFailures) {
  // A text value ignores the number pattern, and in the next check it ends at its first NUL
  // although the size covers four bytes.
  EXPECT_EQ(Convert(GXDT_TEXT, evaltest::TextBytes("abc"), "0.00").text, "abc");
  EXPECT_EQ(Convert(GXDT_TEXT, {'a', 'b', 0, 'c'}, nullptr).text, "ab");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Values that are not finite are refused both with a pattern and without one.
  EXPECT_EQ(Dbl(nan, "0.00").hr, GXE_NOTAVAILABLE);
  EXPECT_EQ(Dbl(inf, "0").hr, GXE_NOTAVAILABLE);
  EXPECT_EQ(Dbl(-inf, nullptr).hr, GXE_NOTAVAILABLE);
  // More digits than the integer part holds: an error, never a cut number.
  EXPECT_EQ(Dbl(1e250, "0").hr, GXE_NOTAVAILABLE);
  EXPECT_EQ(Dbl(DBL_MAX, "0.00").hr, GXE_NOTAVAILABLE);
  // Type codes 0 and 9 fail although their bytes are well formed. The last check has a valid type
  // but no bytes, and must fail before an integer is read from them.
  EXPECT_EQ(Convert(0, evaltest::Bytes(5), nullptr).hr, GXE_CF_FAIL);
  EXPECT_EQ(Convert(9, evaltest::Bytes(5), nullptr).hr, GXE_CF_FAIL);
  EXPECT_EQ(Convert(GXDT_INT, {}, nullptr).hr, GXE_CF_FAIL);
}

// ---------------------------------------------------------------------------
// German and French, against glibc's printf with the grouping flag in the
// same locale. Where the locale's grouping separator is more than one byte
// (French uses a narrow no-break space), the environment writes one byte
// for it (GXNLSNumberFormat); the oracle's separator is replaced by that.

struct LocaleCase {
  double value;
  const char* pattern;
  // Must ask for the same number of decimals as the pattern, and carry the ' flag exactly when the
  // pattern groups digits, or the two texts cannot agree.
  const char* printfFormat;
};

// No value lies halfway between two results at its number of decimals, so a difference in how ties
// are rounded cannot show up here.
const LocaleCase kLocaleCases[] = {
    {1234567.891, "#,##0.00", "%'.2f"}, {-9876.54321, "#,##0.000", "%'.3f"}, {5.0, "0.00", "%.2f"},
    {0.76, "0.0", "%.1f"},              {1234.0, "#,##0", "%'.0f"},          {-42.42, "0.000", "%.3f"},
    {1e9 + 0.26, "#,##0.0", "%'.1f"},
};

std::string Oracle(const std::string& locale, double value, const char* format, char groupingByte) {
  locale_t loc = newlocale(LC_ALL_MASK, (locale + ".UTF-8").c_str(), static_cast<locale_t>(0));
  // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
  // function that returns a string.
  EXPECT_NE(loc, static_cast<locale_t>(0)) << locale;
  // uselocale changes the calling thread alone, and the previous locale is put back before loc is
  // freed, since a locale in use must not be freed.
  locale_t previous = uselocale(loc);
  char buf[128];
  std::snprintf(buf, sizeof buf, format, value);
  // Copied into a string at once, because the pointer from nl_langinfo_l may not outlive the
  // locale.
  const std::string separator = nl_langinfo_l(THOUSEP, loc);
  uselocale(previous);
  freelocale(loc);
  std::string text = buf;
  if (separator.size() > 1)
    for (size_t at; (at = text.find(separator)) != std::string::npos;)
      text.replace(at, separator.size(), 1, groupingByte);
  return text;
}

class LocaleNumbers : public ::testing::TestWithParam<const char*> {};

TEST_P(LocaleNumbers, MatchGlibc) {
  GXPtr<IGXNLSEnvironment> env = evaltest::MakeEnvironment(GetParam());
  GXNLSNumberFormat separators{};
  // An ASSERT, since the oracle below needs the grouping byte that this call fills in.
  ASSERT_EQ(env->GetNumberFormat(&separators), GX_OK);
  EXPECT_EQ(separators.decimal, ',');
  for (const LocaleCase& c : kLocaleCases) {
    Formatted f = Dbl(c.value, c.pattern, 0, env.get());
    EXPECT_EQ(f.hr, GX_OK);
    // For German the first case gives "1.234.567,89" on both sides: the pattern is written with C
    // separators and the output uses the locale's.
    EXPECT_EQ(f.text, Oracle(GetParam(), c.value, c.printfFormat, separators.grouping))
        << GetParam() << " " << c.value << " " << c.pattern;
  }
  // An integer's fraction uses the locale's decimal character too.
  EXPECT_EQ(Int(5, "0.00", env.get()).text, "5,00");
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleNumbers, ::testing::Values("de_DE", "fr_FR"));

TEST(LocaleNumbers, PatternsWrittenWithTheLocalesSeparators) {
  // With local patterns '.' groups and ',' starts the fraction in the pattern itself, so
  // "#.##0,00" means what "#,##0.00" means elsewhere in these tests.
  GXPtr<IGXNLSEnvironment> env = evaltest::MakeEnvironment("de_DE", /*localPatterns=*/true);
  EXPECT_EQ(Dbl(1234567.891, "#.##0,00", 0, env.get()).text, "1.234.567,89");
  EXPECT_EQ(Int(-1234, "#.##0;(#.##0)", env.get()).text, "(1.234)");
  EXPECT_EQ(Dbl(5.125, "0,##", 0, env.get()).text, "5,125");
}

// The digits come out right whatever locale the thread runs in: with a
// German thread locale and no environment, patterns use that locale's
// separators; with an environment as well, the environment's.
TEST(LocaleNumbers, ThreadLocaleNeverGarblesDigits) {
  GXLocaleList locales;
  // Declared after the list it takes its locale from, so it is destroyed first and does not
  // outlive that list.
  GXThreadLocale german(locales.Find("de_DE.UTF-8", nullptr));
  EXPECT_EQ(Dbl(1234567.891, "#.##0,00").text, "1.234.567,89");
  EXPECT_EQ(Dbl(2.5, "0").text, "3");
  GXPtr<IGXNLSEnvironment> env = evaltest::MakeEnvironment("fr_FR");
  GXNLSNumberFormat separators{};
  env->GetNumberFormat(&separators);
  // The left operand must be a std::string: a literal plus a char would be pointer arithmetic
  // instead of joined text.
  EXPECT_EQ(Dbl(1234.5, "#,##0.00", 0, env.get()).text, std::string("1") + separators.grouping + "234,50");
}

}  // namespace
