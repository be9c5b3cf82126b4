// Text helpers: the compiler's string operations, the ELF hash, file-name
// helpers, the wrapping console printer and the indentation object.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "base/file_helpers.h"
#include "base/gx_string.h"
#include "base/names.h"
#include "diag/pretty_print.h"
#include "driver/session.h"

namespace {

using tidl::GXString;

// The second argument of equals chooses the comparison: 1 is exact, 0 ignores case. The whole text
// must match, so "Hello" fails even with 0. An empty string equals both null and "", but a text
// with characters does not equal null.
TEST(GXString, ComparisonAndSearchSemantics) {
  GXString s("Hello.World.idl");
  EXPECT_TRUE(s.equals("Hello.World.idl", 1));
  EXPECT_FALSE(s.equals("hello.world.IDL", 1));
  EXPECT_TRUE(s.equals("hello.world.IDL", 0));
  EXPECT_FALSE(s.equals("Hello", 0));
  EXPECT_TRUE(GXString().equals(nullptr, 1));
  EXPECT_TRUE(GXString().equals("", 1));
  EXPECT_FALSE(s.equals(nullptr, 1));
  EXPECT_TRUE(tidl::NullString.equals("", 1));

  EXPECT_EQ(s.indexOf('.'), 5);
  EXPECT_EQ(s.indexOf(','), -1);
  EXPECT_EQ(s.indexOf("World"), 6);
  // From position 6 the next dot stands at 11, so the answer is 11 - 6 = 5, the same number as the
  // plain search only by chance; a caller adds the start back to get a position.
  EXPECT_EQ(s.indexOf('.', 6u), 5) << "the distance from `from`, not the position";
  EXPECT_EQ(s.indexOf('.', 12u), -1);
  EXPECT_EQ(s.indexOf('.', 99u), -1);
  EXPECT_EQ(s.lastIndexOf('.'), 11);
  EXPECT_EQ(s.lastIndexOf("l"), 14);
  EXPECT_EQ(s.lastIndexOf('#'), -1);

  EXPECT_EQ(s.substring(0, 5), "Hello") << "the end position is excluded";
  EXPECT_EQ(s.substring(12), "idl");
  // An end past the 15 characters is cut to the text's length, while an end before the start, or a
  // start past the text, gives an empty string.
  EXPECT_EQ(s.substring(12, 99), "idl");
  EXPECT_EQ(s.substring(7, 3), "");
  EXPECT_EQ(s.substring(99), "");
  EXPECT_TRUE(s.startsWith("Hello."));
  EXPECT_TRUE(s.endsWith(".idl"));
  EXPECT_EQ(s.charAt(1), 'e');
  EXPECT_EQ(s.charAt(99), '\0');

  GXString built;
  built.concat("a").concat(GXString("b")).concat('c').concat(-42L).concat(7);
  EXPECT_EQ(built.str(), "abc-427");
}

TEST(GXELFHash, KnownValues) {
  EXPECT_EQ(tidl::GXELFHash(""), 0u);
  EXPECT_EQ(tidl::GXELFHash("a"), 0x61u);
  EXPECT_EQ(tidl::GXELFHash("printf"), 0x077905a6u);
  // Each step shifts the hash left by four bits and adds the next character: 0x65, 0x6c8, 0x6ce9,
  // 0x6cf04. Nothing reaches the top four bits here, so nothing is folded back.
  EXPECT_EQ(tidl::GXELFHash("exit"), 0x0006cf04u);
  // A long text folds its high nibble back in: the result keeps 28 bits.
  EXPECT_LT(tidl::GXELFHash("a_rather_long_mangled_method_name_with_many_parts"), 0x10000000u);
}

TEST(FileHelpers, TempDirReplaceAndDirectories) {
  const char* saved[3];
  const char* names[3] = {"TMPDIR", "TMP", "TEMP"};
  std::string keep[3];
  for (int i = 0; i < 3; ++i) {
    saved[i] = std::getenv(names[i]);
    // The text is copied because a later setenv or unsetenv may invalidate the pointer from
    // getenv; afterwards saved[i] only tells whether the variable was set.
    if (saved[i]) keep[i] = saved[i];
    unsetenv(names[i]);
  }
  EXPECT_EQ(tidl::getTempDir(), "/var/tmp/");
  // The variables are set from the weakest to the strongest, so each new one must win over those
  // already there: TMPDIR before TMP before TEMP. The value comes back as given, with no slash
  // added.
  setenv("TEMP", "/c", 1);
  EXPECT_EQ(tidl::getTempDir(), "/c");
  setenv("TMP", "/b", 1);
  EXPECT_EQ(tidl::getTempDir(), "/b");
  setenv("TMPDIR", "/a", 1);
  EXPECT_EQ(tidl::getTempDir(), "/a");
  // This must come before fs::temp_directory_path below, which reads the same variables and would
  // fail on the made-up /a. Failed EXPECTs do not leave the test, so it is reached.
  for (int i = 0; i < 3; ++i) {
    if (saved[i]) {
      setenv(names[i], keep[i].c_str(), 1);
    } else {
      unsetenv(names[i]);
    }
  }

  GXString name("com.x.Foo");
  EXPECT_EQ(tidl::Replace('.', '/', name), '/');
  EXPECT_EQ(name.str(), "com/x/Foo");
  GXString plain("Foo");
  tidl::Replace('.', '_', plain);
  EXPECT_EQ(plain.str(), "Foo");
  EXPECT_EQ(tidl::appendFileName(GXString("out"), GXString("a.h")).str(), "out/a.h");

  namespace fs = std::filesystem;
  fs::path root = fs::temp_directory_path() / ("tidl-mkdir-" + std::to_string(getpid()));
  GXString deep((root / "a" / "b" / "c").string());
  EXPECT_EQ(tidl::mkDir(deep), 0);
  EXPECT_TRUE(fs::is_directory(deep.str()));
  EXPECT_EQ(tidl::mkDir(deep), 0) << "an existing directory is fine";
  std::ofstream(root / "file") << "x";
  EXPECT_NE(tidl::mkDir(GXString((root / "file" / "sub").string())), 0);
  fs::remove_all(root);
}

TEST(Names, ConstantsHoldTheirTextsAndAreDistinctObjects) {
  EXPECT_EQ(tidl::Preprocess.str(), "CC -c -E ");
  EXPECT_EQ(tidl::TAVO_TypesPackage.str(), "com.tavoware.types");
  EXPECT_EQ(tidl::CorbaCppString.str(), "char *");
  EXPECT_EQ(tidl::Orbix_Package.str(), tidl::OrbixPackage_Name.str());
  EXPECT_NE(&tidl::Orbix_Package, &tidl::OrbixPackage_Name);
}

std::string Printed(const std::vector<std::pair<char, const char*>>& calls) {
  tidl::SessionScope scope;
  testing::internal::CaptureStdout();
  for (auto& [fresh, text] : calls) tidl::prettyPrint(fresh, text);
  return testing::internal::GetCapturedStdout();
}

// A word moves to a new line when it would reach column 80: 75 + 5 = 80 moves "abcde", 75 + 4 = 79
// keeps "abcd". Blanks are a piece of their own, so four of them stay on the old line before "abc"
// moves. Blanks at the start of a line are dropped, and a word of 100 is not split. A call with
// fresh 1 restarts the count without printing a line break.
TEST(PrettyPrint, WrapsBeforeColumnEighty) {
  std::string longWord(100, 'w');
  std::string col75(75, 'x');
  struct Case {
    std::vector<std::pair<char, const char*>> calls;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {{{1, "Error: "}, {0, "Name"}, {0, "\n"}}, "Error: Name\n"},
      {{{1, "   leading"}}, "leading"},
      {{{1, nullptr}}, ""},
      {{{1, longWord.c_str()}, {0, " next"}}, longWord + "\nnext"},
      {{{1, col75.c_str()}, {0, "abcde"}}, col75 + "\nabcde"},
      {{{1, col75.c_str()}, {0, "abcd"}}, col75 + "abcd"},
      {{{1, col75.c_str()}, {0, " abc"}}, col75 + " abc"},
      {{{1, col75.c_str()}, {0, "    abc"}}, col75 + "    \nabc"},
      {{{1, "a\tb\nc"}}, "a\tb\nc"},
      {{{1, col75.c_str()}, {1, "fresh"}}, col75 + "fresh"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printed(c.calls), c.expected);
}

TEST(PrettyPrint, PieceMeasures) {
  char nl = 0, end = 0;
  // Only the first piece is measured, a run of blanks or one word, and a tab counts as one column.
  // A line break or the end of the text measures 0 and is told through its flag.
  EXPECT_EQ(tidl::width(" \t x", &nl, &end), 3);
  EXPECT_EQ(tidl::width("word more", &nl, &end), 4);
  EXPECT_EQ(nl + end, 0);
  EXPECT_EQ(tidl::width("\nx", &nl, &end), 0);
  EXPECT_EQ(nl, 1);
  EXPECT_EQ(tidl::width("", &nl, &end), 0);
  EXPECT_EQ(end, 1);
  EXPECT_EQ(tidl::width(nullptr, &nl, &end), 0);
  EXPECT_EQ(tidl::tokenWidth(""), 0);
  EXPECT_EQ(tidl::whiteWidth("  x"), 2);
}

TEST(Indent, TwoHundredFiftyFiveLevelsAndNoMore) {
  tidl::SessionScope scope;
  tidl::C_Indent& indent = tidl::indent();
  testing::internal::CaptureStdout();
  EXPECT_THROW(indent.Lower(), tidl::C_YaccToken*);
  for (int i = 0; i < 255; ++i) indent.Raise();
  EXPECT_EQ(indent.Text(), std::string(255, '\t'));
  EXPECT_THROW(indent.Raise(), tidl::C_YaccToken*);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("in C_Indent"), std::string::npos) << out;
  // A refused Raise must leave the level at 255, which is why one Lower gives 254.
  indent.Lower();
  EXPECT_EQ(indent.Level(), 254);
}

// One buffer for every call, cut at 255 characters, overwritten each time.
TEST(GXsprintf, OneBufferCutAt255) {
  struct Case {
    std::string expected;
    const char* text;  // formatted with "%s"
  };
  const std::string longText(300, 'x');
  const Case cases[] = {{"", ""}, {"plain", "plain"}, {std::string(255, 'x'), longText.c_str()}};
  const char* first = tidl::GXsprintf("%d-%s", 7, "a");
  // The text is checked before the next call overwrites it; later only the address in first is
  // used.
  EXPECT_STREQ(first, "7-a");
  for (const Case& c : cases) {
    const char* answer = tidl::GXsprintf("%s", c.text);
    EXPECT_EQ(answer, first) << "the same buffer";
    EXPECT_EQ(std::string(answer), c.expected);
  }
}

}  // namespace
