// Date patterns: the English formatter's table, the locale formatter in
// German and French against glibc's strftime in the same locale, and the
// day of week and day of year of every day from 1900 to 2100 against glibc's
// calendar.
#include <gtest/gtest.h>

#include <ctime>

#include "calendar.h"
#include "eval_test_support.h"

// Formats hand-built date values through Convert, which calls the evaluator's "fmt" function
// directly, and compares the text with fixed strings or with what glibc gives for the same moment.
// The locale tests rely on the global environment registered below: its SetUp has to compile the
// locales and set LOCPATH before newlocale or MakeEnvironment asks for them. TmOf turns a test
// date into the tm that serves as reference, always in UTC, so results do not depend on the
// machine's time zone. The calendar tests call DayOfWeek and DayOfYear without the formatter,
// except one that checks both through a pattern.
EVALTEST_LSAN_SUPPRESSIONS

namespace {

using evaltest::Date;

// Registered during static initialisation, so GoogleTest knows of it before main runs the tests;
// GoogleTest then owns and deletes the object. A locale used below must be in this list, apart
// from "C", which is built into glibc.
const auto* const g_locales = ::testing::AddGlobalTestEnvironment(new evaltest::CompiledLocales({"de_DE", "fr_FR", "en_US"}));

struct Formatted {
  HRESULT hr;
  std::string text;
};

// Each call builds its own evaluator, so nothing carries over between conversions. A null pattern
// asks for the default form, and `size` is passed on as given, so a test can declare fewer bytes
// than the struct has.
Formatted Convert(tagGXDBTYPE type, const tagGXDATETIME& d, const char* pattern,
                  IGXNLSEnvironment* nls = nullptr, unsigned size = sizeof(tagGXDATETIME)) {
  GXPtr<GXEvalMgr> mgr = evaltest::MakeEvaluator();
  GXEvalFunc* fmt = mgr->GetFunc("fmt", 3);
  GXPtr<IGXBuffer> out;
  Formatted f{fmt->ResultConvertToString(type, 0, 0, reinterpret_cast<const unsigned char*>(&d), size, pattern,
                                         out.put(), nullptr, mgr.get(), nls),
              {}};
  // Gives back the reference from GetFunc, after the last use of fmt and while mgr is still alive.
  fmt->DecRef();
  if (f.hr == GX_OK) f.text = evaltest::BufferText(out.get());
  return f;
}

struct EnglishCase {
  // Becomes the suffix of the test's name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  tagGXDBTYPE type;
  tagGXDATETIME date;
  const char* pattern;
  const char* text;
};

class EnglishDates : public ::testing::TestWithParam<EnglishCase> {};

TEST_P(EnglishDates, Table) {
  const EnglishCase& c = GetParam();
  Formatted f = Convert(c.type, c.date, c.pattern);
  ASSERT_EQ(f.hr, GX_OK);
  EXPECT_EQ(f.text, c.text);
}

const tagGXDATETIME kNewYear = Date(2024, 1, 1, 13, 5, 9);

// Some results are not obvious from the pattern. "AM" alone is still a designator and follows the
// hour, so 13:05 gives "1:05 PM". YYY and YYYYY each print the four-digit year once. February 1 is
// day 31 + 1 = 32. A day of 0 drops the whole date, which falls back to 1900-01-01 and prints as
// "01/01/00", while the time 13:05 survives.
INSTANTIATE_TEST_SUITE_P(
    Table, EnglishDates,
    ::testing::Values(
        EnglishCase{"long_form", GXDT_DATETIME, kNewYear, "DDDD, MMMM D, YYYY h:mm AM/PM",
                    "Monday, January 1, 2024 1:05 PM"},
        EnglishCase{"default_pattern", GXDT_DATETIME, kNewYear, nullptr, "01/01/24"},
        EnglishCase{"short_names", GXDT_DATETIME, Date(2023, 3, 15), "DDD MMM", "Wed Mar"},
        EnglishCase{"padded_time", GXDT_DATETIME, Date(2024, 1, 1, 7, 8, 9), "HH:mm:ss", "07:08:09"},
        EnglishCase{"unpadded_time", GXDT_DATETIME, Date(2024, 1, 1, 7, 8, 9), "H:m:s M/D", "7:8:9 1/1"},
        EnglishCase{"midnight_is_12", GXDT_DATETIME, Date(2024, 1, 1, 0, 30), "h:mm AM/PM", "12:30 AM"},
        EnglishCase{"noon_is_pm", GXDT_DATETIME, Date(2024, 1, 1, 12, 0), "hh AM/PM", "12 PM"},
        EnglishCase{"designator_cut_short", GXDT_DATETIME, kNewYear, "h:mm AM", "1:05 PM"},
        EnglishCase{"years", GXDT_DATE, Date(2005, 6, 7), "YY|YYY|YYYYY", "05|2005|2005"},
        EnglishCase{"day_of_year_unpadded", GXDT_DATE, Date(2023, 2, 1), "Y", "32"},
        EnglishCase{"day_of_year_leap", GXDT_DATE, Date(2024, 12, 31), "Y", "366"},
        EnglishCase{"locale_letters_copied", GXDT_DATE, kNewYear, "NN dd ddd am/pm", "NN dd ddd am/pm"},
        EnglishCase{"other_bytes_copied", GXDT_DATE, kNewYear, "D\xC3\xA9 [MMMM]", "1\xC3\xA9 [January]"},
        EnglishCase{"date_only_has_no_time", GXDT_DATE, kNewYear, "MM/DD HH:mm", "01/01 00:00"},
        EnglishCase{"time_never_sets_the_date", GXDT_TIME, kNewYear, "YYYY-MM-DD HH:mm", "1900-01-01 13:05"},
        EnglishCase{"day_0_keeps_only_time", GXDT_DATETIME, Date(2024, 5, 0, 13, 5), "MM/DD/YY h:mm",
                    "01/01/00 1:05"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnglishDates, ShortValueAndBadType) {
  // The pointer still refers to a whole struct, so only the declared size can cause these
  // failures.
  EXPECT_EQ(Convert(GXDT_DATETIME, kNewYear, nullptr, nullptr, 15).hr, GXE_CF_FAIL);
  EXPECT_EQ(Convert(GXDT_TIME, kNewYear, nullptr, nullptr, 12).hr, GXE_CF_FAIL);
}

// ---------------------------------------------------------------------------
// Locale formatter: each pattern beside the strftime conversion that gives
// the same field in glibc.

struct Equivalent {
  const char* pattern;
  const char* strftimeFormat;
};

// The "-" in %-d, %-I and %-m is glibc's flag for no padding. Unlike the English "Y", the locale
// one is padded, since %j always has three digits: January 1 gives "001".
const Equivalent kEquivalents[] = {
    {"DDDD, D. MMMM YYYY", "%A, %-d. %B %Y"},
    {"DDD DD MMM YY", "%a %d %b %y"},
    {"HH:mm:ss", "%H:%M:%S"},
    {"h:mm", "%-I:%M"},
    {"Y", "%j"},
    {"AM/PM", "%p"},
    {"N/d NN/dd", "%-m/%-d %m/%d"},
};

// Chosen for their edges: hour 0 and hour 12 both print as 12 on a 12-hour clock, 2000 is a leap
// year although divisible by 100, and 1900 makes tm_year 0.
const tagGXDATETIME kDates[] = {Date(2024, 1, 1, 13, 5, 9), Date(2023, 3, 15, 0, 30, 0),
                                Date(1999, 12, 31, 23, 59, 59), Date(2000, 2, 29, 12, 0, 0),
                                Date(1900, 8, 4, 9, 1, 2)};

std::tm TmOf(const tagGXDATETIME& d) {
  std::tm t{};
  // tm counts years from 1900 and months from 0, so January 2024 becomes 124 and 0.
  t.tm_year = d.year - 1900;
  t.tm_mon = d.month - 1;
  t.tm_mday = d.day;
  t.tm_hour = d.hour;
  t.tm_min = d.minute;
  t.tm_sec = d.second;
  time_t when = timegm(&t);  // fills in the day of week and of year
  gmtime_r(&when, &t);
  return t;
}

// Uses a locale object of its own with strftime_l, so the locale of the process is left alone.
std::string Strftime(const std::string& locale, const tagGXDATETIME& d, const char* format) {
  locale_t loc = newlocale(LC_ALL_MASK, locale.c_str(), static_cast<locale_t>(0));
  // EXPECT, because the ASSERT macros return without a value and cannot be used in a function that
  // returns a string.
  EXPECT_NE(loc, static_cast<locale_t>(0)) << locale;
  const std::tm t = TmOf(d);
  char buf[256];
  // strftime_l returns 0 for an empty result as well as for one that does not fit; building the
  // string from n keeps buf from being read in either case.
  size_t n = strftime_l(buf, sizeof buf, format, &t, loc);
  freelocale(loc);
  return std::string(buf, n);
}

class LocaleDates : public ::testing::TestWithParam<const char*> {};

TEST_P(LocaleDates, MatchStrftime) {
  // glibc looks for the name with its charset, as the locales were compiled, while MakeEnvironment
  // takes the bare name.
  const std::string locale = std::string(GetParam()) + ".UTF-8";
  GXPtr<IGXNLSEnvironment> env = evaltest::MakeEnvironment(GetParam());
  for (const tagGXDATETIME& d : kDates) {
    for (const Equivalent& e : kEquivalents) {
      Formatted f = Convert(GXDT_DATETIME, d, e.pattern, env.get());
      ASSERT_EQ(f.hr, GX_OK) << e.pattern;
      EXPECT_EQ(f.text, Strftime(locale, d, e.strftimeFormat)) << locale << " " << e.pattern;
    }
    // The default is the locale's date form; NNN, ddd and am/pm are English.
    EXPECT_EQ(Convert(GXDT_DATETIME, d, nullptr, env.get()).text, Strftime(locale, d, "%x"));
    // The "C" locale supplies the English names here. 2023-03-15 00:30 gives "March Mar Wednesday
    // Wed AM".
    EXPECT_EQ(Convert(GXDT_DATETIME, d, "NNNN NNN dddd ddd am/pm", env.get()).text,
              Strftime("C", d, "%B %b %A %a %p"));
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleDates, ::testing::Values("de_DE", "fr_FR"));

// The English formatter is chosen for no environment and for "en_" locales;
// an environment of any other locale, C included, gets the locale formatter.
TEST(LocaleDates, ChoiceOfFormatter) {
  GXPtr<IGXNLSEnvironment> c = evaltest::MakeEnvironment("C");
  GXPtr<IGXNLSEnvironment> english = evaltest::MakeEnvironment("en_US");
  // Tells the two formatters apart: the English one copies these letters, the locale one replaces
  // them.
  const char* pattern = "ddd am/pm";
  EXPECT_EQ(Convert(GXDT_DATETIME, kNewYear, pattern).text, "ddd am/pm");
  EXPECT_EQ(Convert(GXDT_DATETIME, kNewYear, pattern, english.get()).text, "ddd am/pm");
  EXPECT_EQ(Convert(GXDT_DATETIME, kNewYear, pattern, c.get()).text, "Mon PM");
}

// ---------------------------------------------------------------------------
// Every day from 1900-01-01 to 2100-12-31.

TEST(Calendar, DayOfWeekAndDayOfYearAgainstGlibc) {
  std::tm t{};
  t.tm_year = 0;
  t.tm_mon = 0;
  t.tm_mday = 1;
  time_t day = timegm(&t);
  int days = 0;
  // UTC days in time_t are all 86400 seconds long, so each step lands on midnight. The values are
  // negative before 1970.
  for (;; day += 86400, ++days) {
    std::tm ref{};
    gmtime_r(&day, &ref);
    if (ref.tm_year > 200) break;
    const uint16_t y = static_cast<uint16_t>(ref.tm_year + 1900), m = static_cast<uint16_t>(ref.tm_mon + 1),
                   d = static_cast<uint16_t>(ref.tm_mday);
    // DayOfWeek takes the calendar year and month and counts from Sunday = 1, while tm_wday counts
    // from 0. 1900-01-01, a Monday, has tm_wday 1 and must give 2.
    ASSERT_EQ(gx::eval::DayOfWeek(y, m, d), ref.tm_wday + 1) << y << "-" << m << "-" << d;
    ASSERT_EQ(gx::eval::DayOfYear(ref.tm_year, ref.tm_mon, ref.tm_mday), ref.tm_yday) << y << "-" << m << "-" << d;
  }
  // 201 years of 365 days make 73365, plus 49 leap days from 1904 to 2096; 1900 and 2100 have
  // none. The count shows that the loop covered the whole range.
  EXPECT_EQ(days, 73414);
}

TEST(Calendar, FormattedDayNamesAndNumbersAcrossTheRange) {
  const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int year = 1900; year <= 2100; year += 7) {
    for (int month = 1; month <= 12; ++month) {
      // Day 28 exists in every month, so no date needs adjusting.
      const tagGXDATETIME d = Date(static_cast<uint16_t>(year), static_cast<uint16_t>(month), 28);
      const std::tm ref = TmOf(d);
      EXPECT_EQ(Convert(GXDT_DATE, d, "DDDD Y").text, std::string(kDays[ref.tm_wday]) + " " + std::to_string(ref.tm_yday + 1))
          << year << "-" << month;
    }
  }
}

// mktime-style normalisation of the day of year, without a time zone.
TEST(Calendar, NormalisedDayOfYear) {
  // Arguments follow tm (years from 1900, months from 0, days from 1) and the result counts from
  // 0, so the last day of a 365-day year is 364.
  EXPECT_EQ(gx::eval::DayOfYear(0, 0, 0), 364);     // 1900-01-00 is 1899-12-31
  EXPECT_EQ(gx::eval::DayOfYear(100, 2, 0), 59);    // 2000-03-00 is 2000-02-29
  EXPECT_EQ(gx::eval::DayOfYear(123, 12, 1), 0);    // month 12 is January of the next year
  EXPECT_EQ(gx::eval::DayOfYear(124, 0, 367), 0);   // day 367 of 2024 is 2025-01-01
}

}  // namespace
