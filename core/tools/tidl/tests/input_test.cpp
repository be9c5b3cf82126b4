// Input files through the real preprocessor: line directives, -D and -I,
// import expansion with its markers, the preprocessor's failures, awkward
// file names, and no temporary file left behind on any path.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/session.h"
#include "parse/oml_parser.h"
#include "scan/token_dump.h"
#include "scan/tokens.h"

namespace {

namespace fs = std::filesystem;
using namespace tidl;

// Runs input files through SetFile and the preprocessor, then checks the scanned tokens with the
// file, line and import each one is credited to. The fixture class points TMPDIR at a directory of
// its own before a file is opened, so whatever is left there afterwards shows a temporary that was
// not removed. Tests set switches first, then call Tokens for a file that should open, or Open
// where failure is expected. One parser serves all the files of a test, and switches stay set
// between them. GX_SOURCE_DIR must be set in the environment, as the fixtures are found through
// it.
fs::path Fixture(const std::string& name) {
  return fs::path(std::getenv("GX_SOURCE_DIR")) / "core/tools/tidl/tests/data/input" / name;
}

// A parser that remembers the top-level imports it is told of.
class RecordingParser : public OMLParser {
 public:
  // Records the name as it is passed, quotes included, and does not call the base class.
  int AddTopLevelImportFile(const GXString& name) override {
    topLevel.push_back(name.str());
    return 0;
  }
  std::vector<std::string> topLevel;
};

// Each test runs with its own temporary directory, which must be empty
// again after every file.
class InputTest : public testing::Test {
 protected:
  // Both directories are made before TMPDIR changes, so they lie side by side. With m_src inside
  // m_tmp, the check for an empty directory could never pass.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tidl-input-test-XXXXXX").string();
    m_tmp = mkdtemp(pattern.data());
    std::string sources = (fs::temp_directory_path() / "tidl-input-src-XXXXXX").string();
    m_src = mkdtemp(sources.data());
    const char* old = std::getenv("TMPDIR");
    // Copied before setenv below, which may invalidate the pointer from getenv.
    if (old) m_oldTmp = old;
    m_hadTmp = old != nullptr;
    setenv("TMPDIR", m_tmp.c_str(), 1);
    // The session owns the parser; m_parser only points to it.
    m_parser = new RecordingParser;
    m_scope.session().parser.reset(m_parser);
  }
  // TMPDIR must be put back before the next test, whose SetUp asks for the temporary directory and
  // would otherwise be sent to one that is removed here. A variable that was not set is removed
  // again, not left empty.
  void TearDown() override {
    if (m_hadTmp) {
      setenv("TMPDIR", m_oldTmp.c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
    fs::remove_all(m_tmp);
    fs::remove_all(m_src);
  }
  bool TempDirEmpty() const { return fs::is_empty(m_tmp); }
  // SetFile with the console captured; `thrown` tells whether it threw.
  bool Open(const fs::path& file, bool& thrown, std::string& printed) {
    // A false result has two meanings that `thrown` separates: the file could not be opened
    // (false), or SetFile threw on the way (true).
    testing::internal::CaptureStdout();
    bool opened = false;
    thrown = false;
    try {
      opened = m_parser->SetFile(file.c_str());
    } catch (C_YaccToken*) {
      thrown = true;
    }
    printed = testing::internal::GetCapturedStdout();
    return opened;
  }
  std::vector<ScannedToken> Tokens(const fs::path& file) {
    bool thrown;
    std::string printed;
    EXPECT_TRUE(Open(file, thrown, printed)) << printed;
    // Checked before the tokens are read: the temporary must be gone as soon as SetFile returns.
    EXPECT_TRUE(TempDirEmpty()) << file;
    return tidl::tokens(*m_parser);
  }
  GlobalSwitches& Switches() { return *m_scope.session().switches; }

  fs::path m_tmp;
  fs::path m_src;  // input files made by a test
  std::string m_oldTmp;
  bool m_hadTmp = false;
  // Constructed before SetUp and destroyed after TearDown, so the parser outlives both
  // directories.
  SessionScope m_scope;
  RecordingParser* m_parser = nullptr;
};

TEST_F(InputTest, LineDirectivesSetLineAndFile) {
  std::vector<ScannedToken> all = Tokens(Fixture("lines.idl"));
  // ASSERT, not EXPECT: a wrong size ends the test before the indexing below goes out of range.
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].text, "foo");
  EXPECT_EQ(all[0].file, "x.idl");
  EXPECT_EQ(all[0].line, 12u);
  EXPECT_EQ(all[1].text, "bar");
  EXPECT_EQ(all[1].file, "");
  EXPECT_EQ(all[1].line, 0u);
}

TEST_F(InputTest, DefinesAndIncludeDirectoriesReachThePreprocessor) {
  ParseSwitch(Switches(), ("-I" + Fixture("inc").string()).c_str());
  ParseSwitch(Switches(), "-dVALUE=42");  // the letter's case does not make it another option
  ParseSwitch(Switches(), "-DNAME=named");
  std::vector<ScannedToken> all = Tokens(Fixture("defines.idl"));
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0].code, TOK_INTERFACE);
  EXPECT_EQ(all[1].text, "FromInclude");
  EXPECT_TRUE(all[1].file.ends_with("inc/inc.idl")) << all[1].file;
  EXPECT_EQ(all[2].code, _INT);
  EXPECT_EQ(all[2].number, 42);
  EXPECT_EQ(all[3].text, "named");
  EXPECT_TRUE(all[3].file.ends_with("defines.idl")) << all[3].file;
  EXPECT_EQ(all[3].line, 2u);
}

TEST_F(InputTest, ImportsAreExpandedOnlyWhenAskedFor) {
  std::vector<ScannedToken> plain = Tokens(Fixture("main.idl"));
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain[0].code, TOK_IMPORT);

  // Takes effect at the next SetFile on the same parser; the read above left the import as a plain
  // token.
  Switches().expandImports = true;
  std::vector<ScannedToken> all = Tokens(Fixture("main.idl"));
  // Eight tokens from each file: 0 to 7 come from a.idl, so 4 is `y` and 6 the closing brace, and
  // 8 is the first token of main.idl.
  ASSERT_EQ(all.size(), 16u);  // struct A { long y ; } ;  interface I { long x ; } ;
  EXPECT_EQ(all[0].text, "struct");
  EXPECT_EQ(all[0].importFile, "a.idl");
  EXPECT_TRUE(all[0].file.ends_with("a.idl")) << all[0].file;
  EXPECT_EQ(all[4].text, "y");
  EXPECT_EQ(all[4].line, 2u);
  EXPECT_EQ(all[6].importFile, "a.idl");
  EXPECT_EQ(all[8].text, "interface");
  EXPECT_EQ(all[8].importFile, "");
  EXPECT_TRUE(all[8].file.ends_with("main.idl")) << all[8].file;
  EXPECT_EQ(all[8].line, 4u) << "line 4 of main.idl, as without the expansion";
  EXPECT_FALSE(m_parser->IsInsideImportFile());
  // One entry after two reads of main.idl.
  EXPECT_EQ(m_parser->topLevel, std::vector<std::string>{"\"a.idl\""});
}

TEST_F(InputTest, ImportLinesBecomeMarkedIncludesOnce) {
  std::string text =
      "# 1 \"m.idl\"\n"
      "import \"a.idl\";\n"
      "  import   \"a.idl\";\n"
      "import \"x/wtypes.idl\";\n"
      "import com.x.*;\n"
      "interface I;\n";
  EXPECT_TRUE(TParser::MoreImportFiles(text));
  EXPECT_FALSE(TParser::MoreImportFiles("import com.x.*;\nimportant \n"));
  EXPECT_EQ(m_parser->ExpandImportStatement(text),
            "# 1 \"m.idl\"\n"
            "ImportBegin \"a.idl\"\n"
            "# 1 \"m.idl\"\n"
            "#include \"a.idl\"\n"
            "ImportEnd \"a.idl\"\n"
            "# 2 \"m.idl\"\n"
            "// \"a.idl\";\n"
            "// \"x/wtypes.idl\";\n"
            "import com.x.*;\n"
            "interface I;\n");
  std::string name;
  // Starts at -1 so that the 0 expected for an end marker must have been written by the call.
  int kind = -1;
  EXPECT_TRUE(TParser::IsImportLine("  ImportEnd \"a.idl\";\n", name, kind));
  EXPECT_EQ(name, "\"a.idl\"");
  EXPECT_EQ(kind, 0);
  EXPECT_FALSE(TParser::IsImportLine("import \"a.idl\";\n", name, kind));
}

TEST_F(InputTest, APreprocessorFailureIsOneMessageAndThrows) {
  bool thrown;
  std::string printed;
  EXPECT_FALSE(Open(Fixture("broken.idl"), thrown, printed));
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(printed.starts_with("error: the preprocessor failed:\n")) << printed;
  EXPECT_NE(printed.find("nowhere.idl"), std::string::npos) << printed;
  // One line end after the heading and one after the joined text.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2) << "the lines are joined: " << printed;
  EXPECT_TRUE(TempDirEmpty());

  // A file that does not exist is no preprocessor failure: SetFile returns false without throwing.
  EXPECT_FALSE(Open(m_tmp / "missing.idl", thrown, printed));
  EXPECT_FALSE(thrown);
  EXPECT_TRUE(TempDirEmpty());

  setenv("TIDL_CPP", "no-such-preprocessor-program", 1);
  EXPECT_FALSE(Open(Fixture("lines.idl"), thrown, printed));
  // Removed right after the call, so that later tests get their usual preprocessor.
  unsetenv("TIDL_CPP");
  EXPECT_TRUE(thrown);
  EXPECT_TRUE(printed.starts_with("error: cannot run the preprocessor no-such-preprocessor-program: ")) << printed;
  EXPECT_TRUE(TempDirEmpty());
}

TEST_F(InputTest, AFileNameWithAQuoteABlankAndASemicolon) {
  const fs::path& dir = m_src;
  fs::path odd = dir / "we\"ird name;.idl";
  fs::copy_file(Fixture("lines.idl"), odd);
  // Adds a third token to the two of lines.idl, which shows that the file was read to its end.
  std::ofstream(odd, std::ios::app) << "# 9 \"" << "x.idl\"\nlast\n";
  std::vector<ScannedToken> all = Tokens(odd);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[2].text, "last");

  // This file has no line directive of its own, so its token carries the real name, and the quote
  // in it must come back unchanged. The base name below drops the directory and ".idl" but keeps
  // the semicolon, the blank and the quote.
  fs::path plain = dir / "plain;name \".idl";
  std::ofstream(plain) << "token\n";
  all = Tokens(plain);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].file, plain.string());
  EXPECT_EQ(m_parser->GetCurrentFileNameBase().str(), "plain;name \"");
}

}  // namespace
