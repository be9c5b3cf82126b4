// National language support: character set conversions, charset names,
// fallback locales, language environments (C and German) and the per-thread
// environment.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../src/nls/locale_data.h"
#include "../src/nls/nls_environment.h"
#include "gx/iids.h"
#include "gx/nls.h"
#include "gx/ptr.h"

namespace {

namespace fs = std::filesystem;

// Only C and C.UTF-8 exist on a fresh machine. The German locale is compiled
// from the locale sources (Debian package "locales") into a directory of the
// test's own, which LOCPATH points glibc at.
class GermanLocale : public ::testing::Environment {
 public:
  // GoogleTest calls this once, before the first test of the program runs. A failed ASSERT in it
  // also keeps the tests from running, so no test meets a missing German locale.
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's directory.
    m_dir = fs::temp_directory_path() / ("gx-nls-locales-" + std::to_string(getpid()));
    fs::create_directories(m_dir);
    // Because the output name contains slashes, localedef writes a plain locale directory there
    // and leaves the system's locale archive alone. The single quotes keep a temporary path with
    // spaces in one piece.
    std::string cmd = "localedef -i de_DE -f UTF-8 '" + (m_dir / "de_DE.UTF-8").string() +
                      "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0)
        << "localedef could not build de_DE.UTF-8 (needs the Debian package 'locales')";
    // This must come before the first German environment is created, since glibc reads LOCPATH
    // when it loads a locale. The 1 replaces a value inherited from the shell.
    setenv("LOCPATH", m_dir.c_str(), 1);
  }
  // The overload taking an error_code is used so that a failed removal cannot throw out of the
  // teardown.
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(m_dir, ec);
  }

 private:
  fs::path m_dir;
};
// The variable exists so that its initializer runs before main. GoogleTest takes ownership of the
// object and deletes it, so nothing here may.
const auto* const g_germanLocale = ::testing::AddGlobalTestEnvironment(new GermanLocale);

}  // namespace

// glibc's newlocale() never frees the list it builds from LOCPATH, so every
// environment made in this test leaks that list; only that one is excused.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

namespace {

// The check is an EXPECT because an ASSERT returns without a value and does not compile in a
// function that returns one. A failed creation is therefore reported, and the calling test carries
// on with whatever the pointer then holds.
GXPtr<IGXNLSEnvironment> MakeEnvironment(const std::string& locale, const std::string& charset = "") {
  GXNLSSettings settings;
  settings.locale = locale;
  settings.charset = charset;
  GXPtr<IGXNLSEnvironment> env;
  EXPECT_EQ(GXCreateNLSEnvironment(settings, env.put()), GX_OK) << locale << " " << charset;
  return env;
}

// Copies up to the first zero unit, one unit at a time since uint16_t and char16_t are distinct
// types. A null pointer gives an empty string, so a check that must tell null from empty has to
// test the pointer itself.
std::u16string Units(const uint16_t* p) {
  std::u16string s;
  while (p && *p) s += static_cast<char16_t>(*p++);
  return s;
}

// ---------------------------------------------------------------------------
// GXConvertByteBuffer

struct ByteCase {
  // Becomes part of the test's name, so it must be unique in the table and consist of letters,
  // digits and underscores.
  const char* name;
  const char* from;
  const char* to;
  std::string input;
  HRESULT result;
  // Left empty in the refused cases, where it is compared too: after an error the buffer must read
  // as an empty string.
  std::string output;  // when result is GX_OK
};

// The refused inputs each break a different rule. C3 28 is a lead byte without its continuation,
// E6 97 lacks its third byte, C0 AF spells '/' in two bytes where one suffices, and ED A0 80
// encodes the surrogate D800. UTF-8 to UTF-8 is in the table because equal charsets must not skip
// this validation. The euro sign is valid input that ISO-8859-1 cannot express, and it gives the
// same error as malformed bytes.
const ByteCase kByteCases[] = {
    {"ascii", "UTF-8", "ISO-8859-1", "hello", GX_OK, "hello"},
    {"latin1_to_utf8", "ISO-8859-1", "UTF-8", "\xE9t\xE9", GX_OK, "\xC3\xA9t\xC3\xA9"},
    {"utf8_to_latin1", "UTF-8", "ISO-8859-1", "\xC3\xA9t\xC3\xA9", GX_OK, "\xE9t\xE9"},
    {"utf8_multibyte", "UTF-8", "UTF-8", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9D\x84\x9E", GX_OK,
     "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9D\x84\x9E"},
    {"shift_jis_to_utf8", "SHIFT_JIS", "UTF-8", "\x93\xFA\x96\x7B", GX_OK,
     "\xE6\x97\xA5\xE6\x9C\xAC"},
    {"euro_to_cp1252", "UTF-8", "WINDOWS-1252", "\xE2\x82\xAC", GX_OK, "\x80"},
    {"empty", "UTF-8", "ISO-8859-1", "", GX_OK, ""},
    {"euro_not_in_latin1", "UTF-8", "ISO-8859-1", "a\xE2\x82\xAC", GXE_NLS_ILLEGALSEQ, ""},
    {"invalid_utf8", "UTF-8", "ISO-8859-1", "a\xC3\x28", GXE_NLS_ILLEGALSEQ, ""},
    {"truncated_utf8", "UTF-8", "UTF-16LE", "ab\xE6\x97", GXE_NLS_ILLEGALSEQ, ""},
    {"overlong_utf8", "UTF-8", "UTF-8", "\xC0\xAF", GXE_NLS_ILLEGALSEQ, ""},
    {"encoded_surrogate", "UTF-8", "UTF-8", "\xED\xA0\x80", GXE_NLS_ILLEGALSEQ, ""},
    {"unknown_charset", "NO-SUCH-CHARSET", "UTF-8", "x", GXE_NLS_BADCHARSET, ""},
    {"converter_options", "UTF-8", "ISO-8859-1//IGNORE", "a\xE2\x82\xAC", GXE_NLS_BADCHARSET, ""},
    {"empty_charset", "", "UTF-8", "x", GXE_NLS_BADCHARSET, ""},
};

class ByteConversion : public ::testing::TestWithParam<ByteCase> {};

// Runs each case twice, without a conversion context and with one from an environment, and demands
// the same result and bytes from both.
TEST_P(ByteConversion, WithAndWithoutContext) {
  const ByteCase& c = GetParam();
  GXPtr<IGXNLSEnvironment> env = MakeEnvironment("C");
  GXPtr<IGXNLSConversionContext> context;
  ASSERT_EQ(env->GetConversionContext(context.put()), GX_OK);

  // The cast gives both list elements one type, without which the loop's initializer list could
  // not be deduced.
  for (IGXNLSConversionContext* ctx : {static_cast<IGXNLSConversionContext*>(nullptr), context.get()}) {
    // Four bytes for each input byte plus 16 leave room in every case; "hello" gets 36. The '#'
    // filling means that an empty result must come from a zero the call wrote.
    std::vector<char> out(c.input.size() * 4 + 16, '#');
    HRESULT hr = GXConvertByteBuffer(ctx, c.input.data(), c.input.size(), c.from, out.data(),
                                     out.size(), c.to);
    EXPECT_EQ(hr, c.result) << (ctx ? "context" : "no context");
    EXPECT_EQ(std::string(out.data()), c.output) << (ctx ? "context" : "no context");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ByteConversion, ::testing::ValuesIn(kByteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Pins the boundary: two characters of two bytes each plus the terminator need exactly 5 bytes, so
// 5 succeeds and 4 is refused.
TEST(ByteConversionRoom, ResultMustFitWithItsTerminator) {
  const std::string latin1 = "\xE9\xE9";  // four bytes in UTF-8
  char out[8];
  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(GXConvertByteBuffer(nullptr, latin1.data(), 2, "ISO-8859-1", out, 5, "UTF-8"), GX_OK);
  EXPECT_STREQ(out, "\xC3\xA9\xC3\xA9");

  // The refill is needed because the first call left its terminator in out[4], which the check for
  // '#' below would otherwise find.
  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(GXConvertByteBuffer(nullptr, latin1.data(), 2, "ISO-8859-1", out, 4, "UTF-8"),
            GXE_NLS_NOROOM);
  // A refusal for lack of room leaves an empty string, never the part that would have fitted.
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(out[4], '#') << "nothing written past the room given";

  EXPECT_EQ(GXConvertByteBuffer(nullptr, "a", 1, "UTF-8", nullptr, 4, "UTF-8"), GXE_POINTER);
  EXPECT_EQ(GXConvertByteBuffer(nullptr, nullptr, 3, "UTF-8", out, 4, "UTF-8"), GXE_POINTER);
}

// ---------------------------------------------------------------------------
// UTF-16 and the operating character set

struct UnicodeCase {
  const char* name;
  const char* charset;  // operating character set of the environment
  // Bytes in the charset above, not necessarily UTF-8: the same word ends in E9 for ISO-8859-1 and
  // in C3 A9 for UTF-8.
  std::string text;
  std::u16string units;
};

// U+1D11E lies above FFFF and so takes two units, D834 DD1E, and its count is 2. The literal
// before "5" is split because a hex escape takes in every hex digit that follows, so "\xAC5" would
// be read as one number.
const UnicodeCase kUnicodeCases[] = {
    {"ascii", "UTF-8", "GX 4.0", u"GX 4.0"},
    {"latin1", "ISO-8859-1", "caf\xE9", u"caf\u00E9"},
    {"utf8_two_bytes", "UTF-8", "caf\xC3\xA9", u"caf\u00E9"},
    {"utf8_three_bytes", "UTF-8", "\xE2\x82\xAC" "5", u"\u20AC" u"5"},
    {"utf8_surrogate_pair", "UTF-8", "\xF0\x9D\x84\x9E", u"\U0001D11E"},
    {"empty", "UTF-8", "", u""},
};

class UnicodeConversion : public ::testing::TestWithParam<UnicodeCase> {};

TEST_P(UnicodeConversion, BothDirections) {
  const UnicodeCase& c = GetParam();
  GXPtr<IGXNLSEnvironment> env = MakeEnvironment("C", c.charset);

  uint16_t* units = nullptr;
  // No case has 99 units, so the count must have been written by the call, the 0 of the empty case
  // included.
  unsigned long count = 99;
  ASSERT_EQ(GXConvertOperatingCharsetToUnicode(env.get(), c.text.c_str(), &units, &count), GX_OK);
  EXPECT_EQ(count, c.units.size());
  // The count leaves out the terminator, which makes units[count] the terminator itself.
  EXPECT_EQ(units[count], 0) << "terminated";
  EXPECT_EQ(Units(units), c.units);
  // The array belongs to the caller and is released with delete[]; the same holds for the text
  // below.
  delete[] units;

  char* text = nullptr;
  // The source carries no terminator, so the conversion has to go by the length. In the empty case
  // that length is 0 and data() may be null, yet an allocated, empty string is expected.
  std::vector<uint16_t> source(c.units.begin(), c.units.end());
  ASSERT_EQ(GXConvertUnicodeToOperatingCharset(env.get(), source.data(), source.size(), &text),
            GX_OK);
  EXPECT_EQ(std::string(text), c.text);
  delete[] text;
}

INSTANTIATE_TEST_SUITE_P(Cases, UnicodeConversion, ::testing::ValuesIn(kUnicodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UnicodeConversionErrors, InvalidInputIsRefusedAndNothingHandedOut) {
  GXPtr<IGXNLSEnvironment> utf8 = MakeEnvironment("C", "UTF-8");
  GXPtr<IGXNLSEnvironment> latin1 = MakeEnvironment("C", "ISO-8859-1");

  // The outputs start as non-null junk so that the checks prove a failed call clears them. Neither
  // pointer may be dereferenced or deleted.
  uint16_t* units = reinterpret_cast<uint16_t*>(1);
  unsigned long count = 7;
  EXPECT_EQ(GXConvertOperatingCharsetToUnicode(utf8.get(), "ok\xFF", &units, &count),
            GXE_NLS_ILLEGALSEQ);
  EXPECT_EQ(units, nullptr);
  EXPECT_EQ(count, 0u);

  char* text = reinterpret_cast<char*>(1);
  // D800 opens a surrogate pair, but 'b' does not complete it, so the text is not valid UTF-16
  // although each unit alone is an ordinary number.
  const uint16_t loneSurrogate[] = {'a', 0xD800, 'b'};
  EXPECT_EQ(GXConvertUnicodeToOperatingCharset(utf8.get(), loneSurrogate, 3, &text),
            GXE_NLS_ILLEGALSEQ);
  EXPECT_EQ(text, nullptr);

  const uint16_t euro[] = {0x20AC};
  EXPECT_EQ(GXConvertUnicodeToOperatingCharset(latin1.get(), euro, 1, &text), GXE_NLS_ILLEGALSEQ);
  EXPECT_EQ(GXConvertUnicodeToOperatingCharset(nullptr, euro, 1, &text), GXE_POINTER);
  EXPECT_EQ(GXConvertOperatingCharsetToUnicode(utf8.get(), nullptr, &units, &count), GXE_POINTER);
}

// ---------------------------------------------------------------------------
// The thread's environment

class ThreadEnvironment : public ::testing::Test {
 protected:
  // The default environment and the international switch outlive a test, as does the main thread's
  // own environment. Without this reset they would carry over into the next test, and the
  // environments would stay referenced.
  void TearDown() override {
    GXSetThreadNLSEnvironment(nullptr);
    GXSetDefaultNLSEnvironment(nullptr);
    GXSetInternational(false);
  }

  // The reference count as an AddRef/Release pair sees it.
  static unsigned long Count(IGXNLSEnvironment* env) {
    // AddRef returns the count including the reference just added, hence the minus one. The answer
    // is only meaningful while no other thread takes or drops references.
    unsigned long n = env->AddRef();
    env->Release();
    return n - 1;
  }
};

// Both environments are set while the switch is off. The getter hides them, but they are kept:
// turning the switch on makes the same object appear without setting it again.
TEST_F(ThreadEnvironment, NullWhileInternationalIsOff) {
  GXPtr<IGXNLSEnvironment> env = MakeEnvironment("C");
  GXSetThreadNLSEnvironment(env.get());
  GXSetDefaultNLSEnvironment(env.get());
  EXPECT_FALSE(GXIsInternational());
  EXPECT_EQ(GXGetThreadNLSEnvironment(), nullptr);
  EXPECT_EQ(GXStrConvOperatingCharsetToUnicode("abc"), nullptr);

  GXSetInternational(true);
  EXPECT_TRUE(GXIsInternational());
  // Adopt takes over the reference the getter hands out instead of adding another, which would
  // never be released.
  GXPtr<IGXNLSEnvironment> got = GXPtr<IGXNLSEnvironment>::Adopt(GXGetThreadNLSEnvironment());
  EXPECT_EQ(got.get(), env.get());
}

TEST_F(ThreadEnvironment, ThreadsKeepTheirOwnAndFallBackToTheDefault) {
  GXSetInternational(true);
  GXPtr<IGXNLSEnvironment> mine = MakeEnvironment("C", "UTF-8");
  GXPtr<IGXNLSEnvironment> theirs = MakeEnvironment("C", "ISO-8859-1");
  GXPtr<IGXNLSEnvironment> fallback = MakeEnvironment("C", "WINDOWS-1252");
  GXSetThreadNLSEnvironment(mine.get());

  using Env = GXPtr<IGXNLSEnvironment>;
  // Declared outside the thread so that what it saw can be checked on the main thread. The join
  // comes before the first read, so no lock is needed.
  Env seenBefore, seenOwn, seenDefault;
  std::thread other([&] {
    seenBefore = Env::Adopt(GXGetThreadNLSEnvironment());  // no own, no default yet
    GXSetThreadNLSEnvironment(theirs.get());
    seenOwn = Env::Adopt(GXGetThreadNLSEnvironment());
    // The thread's own environment is cleared first, since it would otherwise hide the default set
    // next.
    GXSetThreadNLSEnvironment(nullptr);
    GXSetDefaultNLSEnvironment(fallback.get());
    seenDefault = Env::Adopt(GXGetThreadNLSEnvironment());
  });
  other.join();

  EXPECT_EQ(seenBefore.get(), nullptr);
  EXPECT_EQ(seenOwn.get(), theirs.get());
  EXPECT_EQ(seenDefault.get(), fallback.get());
  Env here = Env::Adopt(GXGetThreadNLSEnvironment());
  EXPECT_EQ(here.get(), mine.get()) << "the thread's own wins over the default";
}

// The thread ends without clearing its environment, so a count back at 1 shows that thread exit
// dropped the reference. The join must come before the second count.
TEST_F(ThreadEnvironment, ThreadExitReleasesItsEnvironment) {
  GXPtr<IGXNLSEnvironment> env = MakeEnvironment("C");
  ASSERT_EQ(Count(env.get()), 1u);
  std::thread([&] { GXSetThreadNLSEnvironment(env.get()); }).join();
  EXPECT_EQ(Count(env.get()), 1u);
}

TEST_F(ThreadEnvironment, StringConversionsUseTheThreadsCharset) {
  GXSetInternational(true);
  GXPtr<IGXNLSEnvironment> latin1 = MakeEnvironment("C", "ISO-8859-1");
  GXSetThreadNLSEnvironment(latin1.get());

  // E9 followed by 't' is malformed UTF-8, so the conversion succeeds only if it takes ISO-8859-1
  // from the thread's environment.
  uint16_t* units = GXStrConvOperatingCharsetToUnicode("\xE9t\xE9");
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(Units(units), u"\u00E9t\u00E9");
  char* back = GXStrConvUnicodeToOperatingCharset(units);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back, "\xE9t\xE9");
  delete[] units;
  delete[] back;

  // These functions return no result code, so null is the sole sign of failure. They take no
  // length either, which is why the array ends in a zero.
  const uint16_t euro[] = {0x20AC, 0};
  EXPECT_EQ(GXStrConvUnicodeToOperatingCharset(euro), nullptr);
  EXPECT_EQ(GXStrConvOperatingCharsetToUnicode(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Charset names and fallback locales

TEST(CharsetNames, KnownNamesOnly) {
  // Some refused names hold a known charset plus something more. glibc's iconv accepts suffixes
  // such as //IGNORE, which change how bad characters are treated, so a name is valid only without
  // them.
  struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"UTF-8", true},          {"utf8", true},           {"ISO-8859-1", true},
      {"ISO_8859-1:1987", true}, {"SHIFT_JIS", true},      {"WINDOWS-1252", true},
      {"", false},              {nullptr, false},         {"NO-SUCH-CHARSET", false},
      {"UTF-8//IGNORE", false}, {"UTF-8//TRANSLIT", false}, {"UTF-8 ", false},
      {"UTF\n8", false},
  };
  for (const auto& c : cases) {
    // Both overloads must agree; the second is called with null for its additional first argument.
    EXPECT_EQ(GXIsCharsetNameValid(c.name), c.valid) << (c.name ? c.name : "(null)");
    EXPECT_EQ(GXIsCharsetNameValid(nullptr, c.name), c.valid) << (c.name ? c.name : "(null)");
  }
  EXPECT_FALSE(GXIsCharsetNameValid(std::string(GX_CHARSET_NAME_MAX + 1, 'A').c_str()));
}

TEST(FallbackLocales, MostSpecificFirstWithoutLocaleFreeEntry) {
  using List = std::vector<std::string>;
  // Parts are cut from the end: "de_DE.UTF-8@euro" loses the modifier, then the charset, then the
  // territory, leaving "de". Names that look like paths are refused whole with an empty list,
  // whereas an entry that is merely too long is left out and its shorter fallback stays.
  struct {
    const char* locale;
    HRESULT result;
    List list;
  } cases[] = {
      {"de_DE", GX_OK, {"de_DE", "de"}},
      {"de", GX_OK, {"de"}},
      {"de_DE.UTF-8@euro", GX_OK, {"de_DE.UTF-8@euro", "de_DE.UTF-8", "de_DE", "de"}},
      {"sr_RS@latin", GX_OK, {"sr_RS@latin", "sr_RS", "sr"}},
      {"C", GX_OK, {"C"}},
      {"", GX_OK, {}},
      {"../../etc", GXE_NLS_BADLOCALE, {}},
      {"de/../../x", GXE_NLS_BADLOCALE, {}},
      {".hidden", GXE_NLS_BADLOCALE, {}},
      {"xx_YYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYY", GX_OK, {"xx"}},  // too long for a slot
  };
  for (const auto& c : cases) {
    // The stale entry shows that the list is replaced and not appended to, and that it is emptied
    // on an error as well.
    List list = {"stale"};
    EXPECT_EQ(GXGetFallbackLocalesList(c.locale, list), c.result) << c.locale;
    EXPECT_EQ(list, c.list) << c.locale;
  }
  List list;
  EXPECT_EQ(GXGetFallbackLocalesList(nullptr, list), GXE_POINTER);
}

// ---------------------------------------------------------------------------
// Environments

TEST(Environment, CLocale) {
  GXPtr<IGXNLSEnvironment> env = MakeEnvironment("C");
  char text[64];
  ASSERT_EQ(env->GetLocaleName(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "C");
  // MakeEnvironment passed an empty charset, and the environment answers with the one it settled
  // on.
  ASSERT_EQ(env->GetCharset(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "UTF-8");
  ASSERT_EQ(env->GetDefaultFileCharset(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "UTF-8");
  EXPECT_FALSE(env->CanSkipConversion());

  GXNLSNumberFormat number{};
  ASSERT_EQ(env->GetNumberFormat(&number), GX_OK);
  EXPECT_EQ(number.decimal, '.');
  EXPECT_EQ(number.grouping, ',') << "C has no grouping separator: ',' stands in";
  // Starts as true so that the expected false must have been written by the call.
  bool local = true;
  ASSERT_EQ(env->GetPatternSettings(&local), GX_OK);
  EXPECT_FALSE(local);

  uint16_t name[64];
  // Months count from 1, and days from 1 for Sunday. The flag asks for the short name, and the
  // room is given in 16-bit units, not bytes.
  ASSERT_EQ(env->GetMonthName(1, false, name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"January");
  ASSERT_EQ(env->GetMonthName(12, true, name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"Dec");
  ASSERT_EQ(env->GetDayName(1, false, name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"Sunday");
  ASSERT_EQ(env->GetDayName(7, true, name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"Sat");
  ASSERT_EQ(env->GetAMPMDesignator(true, name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"PM");
  ASSERT_EQ(env->GetDefaultDatePattern(name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"MM/DD/YY");
}

TEST(Environment, GermanLocaleInLatin1) {
  // The locale was compiled for UTF-8 while the operating charset asked for is ISO-8859-1. The
  // names below must still arrive as correct UTF-16, with the umlaut in "März" as the single unit
  // 00E4.
  GXPtr<IGXNLSEnvironment> env = MakeEnvironment("de_DE", "ISO-8859-1");
  char text[64];
  ASSERT_EQ(env->GetLocaleName(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "de_DE");
  ASSERT_EQ(env->GetCharset(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "ISO-8859-1");
  EXPECT_TRUE(env->CanSkipConversion());

  GXNLSNumberFormat number{};
  ASSERT_EQ(env->GetNumberFormat(&number), GX_OK);
  EXPECT_EQ(number.decimal, ',');
  EXPECT_EQ(number.grouping, '.');

  uint16_t name[64];
  ASSERT_EQ(env->GetMonthName(3, false, name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"M\u00E4rz");
  ASSERT_EQ(env->GetDayName(1, false, name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"Sonntag");
  ASSERT_EQ(env->GetDayName(1, true, name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"So");
  ASSERT_EQ(env->GetDefaultDatePattern(name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"DD.MM.YYYY");
  // A missing designator is a success with an empty string, so callers cannot rely on the result
  // code to learn whether the locale has one.
  ASSERT_EQ(env->GetAMPMDesignator(false, name, 64), GX_OK);
  EXPECT_EQ(Units(name), u"") << "German has no AM designator";
}

TEST(Environment, CreationErrors) {
  GXPtr<IGXNLSEnvironment> env;
  GXNLSSettings s;
  // Well formed but not installed, unlike the path-like name below; both give the same error.
  s.locale = "xx_YY";
  EXPECT_EQ(GXCreateNLSEnvironment(s, env.put()), GXE_NLS_BADLOCALE);
  s.locale = "../../etc/passwd";
  EXPECT_EQ(GXCreateNLSEnvironment(s, env.put()), GXE_NLS_BADLOCALE);
  // Each step first puts the previous field right, so that the error can only come from the field
  // under test.
  s.locale = "C";
  s.charset = "NO-SUCH-CHARSET";
  EXPECT_EQ(GXCreateNLSEnvironment(s, env.put()), GXE_NLS_BADCHARSET);
  s.charset = "";
  // Charsets in the locale table are checked at creation too, not when they are first looked up.
  s.localeCharsets = {{"ja", "UTF-8//IGNORE"}};
  EXPECT_EQ(GXCreateNLSEnvironment(s, env.put()), GXE_NLS_BADCHARSET);
  EXPECT_FALSE(env);
  EXPECT_EQ(GXCreateNLSEnvironment(GXNLSSettings{}, nullptr), GXE_POINTER);
}

TEST(Environment, AnswersAreWholeOrRefused) {
  GXPtr<IGXNLSEnvironment> env = MakeEnvironment("de_DE");
  // The buffer is exactly as long as "de_DE" without its terminator, one byte short of what is
  // needed.
  char text[5] = "####";
  EXPECT_EQ(env->GetLocaleName(text, 5), GXE_NLS_NOROOM) << "\"de_DE\" needs 6 bytes";
  EXPECT_EQ(text[0], '\0');
  EXPECT_EQ(env->GetLocaleName(nullptr, 5), GXE_POINTER);

  uint16_t name[8];
  EXPECT_EQ(env->GetMonthName(3, false, name, 4), GXE_NLS_NOROOM) << "M\u00e4rz needs 5 units";
  EXPECT_EQ(name[0], 0);
  // Four letters and the terminator fit in 5 units exactly, the smallest room that works.
  ASSERT_EQ(env->GetMonthName(3, false, name, 5), GX_OK);
  EXPECT_EQ(Units(name), u"M\u00E4rz");
  // The values just outside the valid range, 1 to 12 for months and 1 to 7 for days.
  for (unsigned long bad : {0ul, 13ul})
    EXPECT_EQ(env->GetMonthName(bad, false, name, 4), GXE_NLS_BADARG) << bad;
  for (unsigned long bad : {0ul, 8ul})
    EXPECT_EQ(env->GetDayName(bad, true, name, 4), GXE_NLS_BADARG) << bad;
}

TEST(Environment, LocaleTableAndFileCharsets) {
  GXNLSSettings s;
  s.locale = "C";
  s.charset = "UTF-8";
  // Differs from the operating charset so that a mix-up of the two would show in the answer below.
  s.fileCharset = "ISO-8859-1";
  s.localeCharsets = {{"ja", "SHIFT_JIS"}, {"de", "ISO-8859-15"}};
  GXPtr<IGXNLSEnvironment> env;
  ASSERT_EQ(GXCreateNLSEnvironment(s, env.put()), GX_OK);
  char text[64];
  ASSERT_EQ(env->GetDefaultFileCharset(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "ISO-8859-1");

  GXPtr<IGXNLSLocaleTable> table;
  ASSERT_EQ(env->GetLocaleTable(table.put()), GX_OK);
  ASSERT_EQ(table->GetLocaleCharset("ja", text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "SHIFT_JIS");
  // The lookup is exact: "ja_JP" does not fall back to the entry for "ja". A caller that wants
  // this has to try the shorter names itself.
  EXPECT_EQ(table->GetLocaleCharset("ja_JP", text, sizeof text), GXE_NOTAVAILABLE);
  EXPECT_EQ(table->GetLocaleCharset(nullptr, text, sizeof text), GXE_NOTAVAILABLE);
  // Without localeTableDefault the table has no default and says so, rather than answering with
  // the environment's own charset.
  EXPECT_EQ(table->GetDefaultCharset(text, sizeof text), GXE_NOTAVAILABLE);
  GXPtr<IGXNLSLocaleTable> asked = table.as<IGXNLSLocaleTable>(IID_IGXNLSLocaleTable);
  EXPECT_TRUE(asked);

  // With the same settings plus a default, the new environment's table answers what the first one
  // refused.
  s.localeTableDefault = "UTF-8";
  ASSERT_EQ(GXCreateNLSEnvironment(s, env.put()), GX_OK);
  ASSERT_EQ(env->GetLocaleTable(table.put()), GX_OK);
  ASSERT_EQ(table->GetDefaultCharset(text, sizeof text), GX_OK);
  EXPECT_STREQ(text, "UTF-8");
}

TEST(Environment, QueryInterface) {
  GXPtr<IGXNLSEnvironment> env = MakeEnvironment("C");
  EXPECT_TRUE(env.as<IGXNLSEnvironment>(IID_IGXNLSEnvironment));
  EXPECT_TRUE(env.as<IGXObject>(IID_IGXObject));
  // Starts non-null to show that a refused query clears the pointer. The locale table is an object
  // of its own, reached through GetLocaleTable and not by querying the environment.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(env->QueryInterface(IID_IGXNLSLocaleTable, &out), GXE_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

// ---------------------------------------------------------------------------
// Building blocks of the environment

TEST(NumberSeparators, OneByteOfTheOperatingCharset) {
  using gx::nls::SeparatorByte;
  struct {
    std::u16string separator;
    const char* charset;
    char expected;
  } cases[] = {
      {u".", "UTF-8", '.'},
      {u"\u202F", "UTF-8", ' '},       // narrow no-break space: three bytes in UTF-8
      {u"\u00A0", "UTF-8", ' '},
      {u"\u00A0", "ISO-8859-1", '\xA0'},  // one byte there
      {u"\u2019", "UTF-8", '\''},
      {u"\u066B", "UTF-8", '#'},       // no stand-in: the caller's fallback
      {u"", "UTF-8", '#'},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SeparatorByte(c.separator, c.charset, '#'), c.expected)
        << static_cast<int>(c.separator.empty() ? 0 : c.separator[0]) << " " << c.charset;
}

TEST(DatePattern, StrftimeFormsBecomeLetterRuns) {
  // The length of a run tells the form: %e gives D and %d DD, %b gives MMM and %B MMMM. The
  // modifiers E and O are skipped, so %Ey reads as %y, and %D, %F and %T expand to their parts. In
  // "100%% %Q%" the doubled sign becomes one, the space stays, and both %Q and the lone % at the
  // end are dropped, leaving "100% ".
  struct {
    std::u16string format;
    std::u16string pattern;
  } cases[] = {
      {u"%m/%d/%y", u"MM/DD/YY"},
      {u"%d.%m.%Y", u"DD.MM.YYYY"},
      {u"%Y\u5E74%m\u6708%d\u65E5", u"YYYY\u5E74MM\u6708DD\u65E5"},
      {u"%e. %B %Y", u"D. MMMM YYYY"},
      {u"%a %b %Ey %Od", u"DDD MMM YY DD"},
      {u"%D %F %T %p", u"MM/DD/YY YYYY-MM-DD HH:mm:ss AM/PM"},
      {u"100%% %Q%", u"100% "},  // unknown and cut-off conversions vanish
  };
  for (const auto& c : cases)
    EXPECT_EQ(gx::nls::DatePatternFromStrftime(c.format), c.pattern);
}

}  // namespace
