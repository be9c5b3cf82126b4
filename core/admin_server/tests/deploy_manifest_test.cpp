// Deployment manifests: the scanner's tokens, texts, line count and
// diagnostics over a table of inputs; the parser's blocks, directives and
// error lines; the bounds of one manifest; logical names in double-quoted
// values.
#include <gtest/gtest.h>

#include <sstream>

#include "handler.h"
#include "manifest_text.h"
#include "tas_boot.h"
#include "tas_state.h"

namespace gx::tas::deploy {
namespace {

using gx::tas::test::TasProcessState;

std::string Msg(unsigned long id) { return GXMsgText(g_tas.msgDB.get(), id); }
std::string Line(const char* kind, int line, unsigned long id) {
  return std::string(kind) + "text-buffer:" + std::to_string(line) + ":  " + Msg(id);
}

struct Token {
  int code;
  std::string text;
  bool operator==(const Token& o) const { return code == o.code && text == o.text; }
};
std::ostream& operator<<(std::ostream& out, const Token& t) { return out << "{" << t.code << ", \"" << t.text << "\"}"; }

// Every token of `text` up to the end (at most 50), and the line count
// after the last.
std::vector<Token> Scan(const std::string& text, DeployOutput* output, int* lines = nullptr,
                        Handler* handler = nullptr) {
  std::istringstream in(text);
  GXDMLFlexLexer lexer(&in);
  UserData ud("text-buffer", output, handler);
  std::vector<Token> tokens;
  for (int n = 0; n < 50; ++n) {
    const int code = lexer.yylex(&ud);
    std::string value;
    if (code == kTokenSingleQuoted || code == kTokenDoubleQuoted) value = ud.tokenText;
    if (code == kTokenName) value = lexer.YYText();
    tokens.push_back({code, value});
    if (code == kTokenEnd) break;
  }
  if (lines) *lines = ud.lineNumber;
  return tokens;
}

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(TasProcessState::Get().Booted()); }
};

TEST_F(ManifestTest, TheScannerGivesTokensTextsLinesAndDiagnostics) {
  const std::string x1534(1534, 'x'), x1535(1535, 'x');
  std::string escaped1535;
  for (int i = 0; i < 1535; ++i) escaped1535 += "\\x41";
  struct Case {
    const char* what;
    std::string input;
    std::vector<Token> tokens;  // the end (0) included
    std::vector<std::string> lines = {};
    int lineCount = 1;
  };
  const Case cases[] = {
      {"single quotes", "'abc'", {{6, "abc"}, {0, ""}}},
      {"double quotes", "\"abc\"", {{7, "abc"}, {0, ""}}},
      {"an escape in single quotes", "'a\\tb'", {{6, "a\tb"}, {0, ""}}},
      {"a double-quoted run is kept as is", "\"a\\tb\"", {{7, "a\\tb"}, {0, ""}}},
      {"a double-quoted value that is one escape", "\"\\t\"", {{7, "\t"}, {0, ""}}},
      {"a path with backslashes", "\"C:\\apps\\new\\x.jar\"", {{7, "C:\\apps\\new\\x.jar"}, {0, ""}}},
      {"octal", "'\\101'", {{6, "A"}, {0, ""}}},
      {"hexadecimal", "'\\x41'", {{6, "A"}, {0, ""}}},
      {"octal above 255", "'\\777'", {{6, "\xFF"}, {0, ""}}, {Line("50 ", 1, MSG_DEPLOY_ESCAPE_ABOVE_255)}},
      {"three hexadecimal digits", "'\\x041'", {{6, "A"}, {0, ""}}, {Line("10 ", 1, MSG_DEPLOY_LONG_HEX_ESCAPE)}},
      {"a long hexadecimal escape keeps its low byte", "'\\x12345678941'", {{6, "A"}, {0, ""}},
       {Line("50 ", 1, MSG_DEPLOY_ESCAPE_ABOVE_255)}},
      {"decimal digits", "'\\8'", {{6, "?"}, {0, ""}}, {Line("10 ", 1, MSG_DEPLOY_DECIMAL_ESCAPE)}},
      {"the letter n and other escapes", "'n\\q\\N\\''", {{6, "nq\n'"}, {0, ""}}},
      {"a line end in quotes (the scanner stays in them)", "'ab\ncd'", {{8, ""}, {6, "cd"}, {0, ""}}, {Line("50 ", 1, MSG_DEPLOY_LINE_IN_QUOTES)}},
      {"a double-quoted line end alone", "\"\n\"", {{8, ""}, {7, ""}, {0, ""}}, {Line("50 ", 1, MSG_DEPLOY_LINE_IN_QUOTES)}},
      {"a backslash and a line end", "'ab\\\ncd' x", {{6, "abcd"}, {12, "x"}, {0, ""}}, {}, 2},
      {"a run of 1534", "'" + x1534 + "'", {{6, x1534}, {0, ""}}},
      {"a run of 1535 is dropped", "'" + x1535 + "'", {{6, ""}, {0, ""}}, {Line("10 ", 1, MSG_DEPLOY_TEXT_TOO_LONG)}},
      {"escaped bytes up to the 1535th", "'" + escaped1535 + "\\x41'", {{6, std::string(1535, 'A')}, {0, ""}},
       {Line("10 ", 1, MSG_DEPLOY_TEXT_TOO_LONG)}},
      {"keywords in any case", "startdescription StartDirective ENDdirective EndDescription",
       {{3, ""}, {3, ""}, {4, ""}, {4, ""}, {0, ""}}},
      {"a keyword and a digit is a name", "STARTDESCRIPTION1", {{12, "STARTDESCRIPTION1"}, {0, ""}}},
      {"CR LF counts two lines", "a\r\nb\rc", {{12, "a"}, {12, "b"}, {12, "c"}, {0, ""}}, {}, 4},
      {"#line at a line start", "x\n#line 40 \"y\"\nz", {{12, "x"}, {12, "z"}, {0, ""}}, {}, 3},
      {"#line elsewhere", "x #line 4\n", {{12, "x"}, {12, "line"}, {13, ""}, {0, ""}},
       {Line("10 ", 1, MSG_DEPLOY_STRAY_CHARACTER)}, 2},
      {"a comment", "% STARTDESCRIPTION\nx", {{12, "x"}, {0, ""}}, {}, 2},
      {"% on a last line without a line end", "x\n% y", {{12, "x"}, {12, "y"}, {0, ""}},
       {Line("10 ", 2, MSG_DEPLOY_STRAY_CHARACTER)}, 2},
      {"a path without quotes", "META-INF/x.dxm", {{12, "META"}, {12, "INF/x"}, {5, ""}, {12, "dxm"}, {0, ""}},
       {Line("10 ", 1, MSG_DEPLOY_STRAY_CHARACTER)}},
      {"numbers and separators", "12 1.5 .5e3 2E-1 1. =()[],:$",
       {{13, ""}, {14, ""}, {14, ""}, {14, ""}, {13, ""}, {5, ""}, {5, ""}, {5, ""}, {5, ""}, {5, ""}, {5, ""}, {5, ""},
        {5, ""}, {5, ""}, {0, ""}}},
      {"bytes above 127", "\xC3\xA9 '\xC3\xA9'", {{6, "\xC3\xA9"}, {0, ""}},
       {Line("10 ", 1, MSG_DEPLOY_STRAY_CHARACTER), Line("10 ", 1, MSG_DEPLOY_STRAY_CHARACTER)}},
      {"the end inside quotes", "'abc", {{0, ""}}},
      {"an empty manifest", "", {{0, ""}}},
  };
  for (const Case& c : cases) {
    DeployOutput output;
    int lines = 0;
    EXPECT_EQ(Scan(c.input, &output, &lines), c.tokens) << c.what;
    EXPECT_EQ(output.Lines(), c.lines) << c.what;
    EXPECT_EQ(lines, c.lineCount) << c.what;
  }
}

// The blocks of a parsed manifest as "name=value;..." texts, in order.
std::vector<std::string> Blocks(const JarManifestMap& manifest) {
  std::vector<std::string> blocks;
  for (const auto& [number, block] : manifest.Blocks()) {
    std::string text;
    for (const auto& [name, el] : block->Elements()) text += el.name + "=" + el.value + ";";
    blocks.push_back(text);
  }
  return blocks;
}

TEST_F(ManifestTest, TheParserTakesBlocksOfDirectivesAndStopsAtTheFirstSyntaxError) {
  struct Case {
    const char* what;
    std::string input;
    HRESULT result;
    std::vector<std::string> blocks;
    std::vector<std::string> lines = {};
  };
  const Case cases[] = {
      {"either end closes either start", "STARTDIRECTIVE FileType: 'x' ENDDESCRIPTION", GX_OK, {"FileType=x;"}},
      {"= as the separator", "STARTDESCRIPTION FileType = 'x' ENDDIRECTIVE", GX_OK, {"FileType=x;"}},
      {"( as the separator", "STARTDESCRIPTION FileType ( \"x\" ENDDIRECTIVE", GX_OK, {"FileType=x;"}},
      {"blocks keep their order, the last value of a name wins",
       "STARTDESCRIPTION b: 'z' a: '1' a: '2' ENDDESCRIPTION STARTDESCRIPTION ENDDESCRIPTION "
       "STARTDESCRIPTION c: 'y' ENDDESCRIPTION",
       GX_OK,
       {"a=2;b=z;", "", "c=y;"}},
      {"a value that is no quoted text", "STARTDESCRIPTION\nFileType = 5\nENDDESCRIPTION", GXE_DEPLOY_FAILED, {},
       {Line("50 ", 2, MSG_DEPLOY_VALUE_EXPECTED), Line("50 ", 2, MSG_DEPLOY_VALUE_EXPECTED),
        Line("50 ", 2, MSG_DEPLOY_BLOCK_EXPECTED)}},
      {"no separator", "STARTDESCRIPTION FileType 'x' ENDDESCRIPTION", GXE_DEPLOY_FAILED, {},
       {Line("50 ", 1, MSG_DEPLOY_SEPARATOR_EXPECTED), Line("50 ", 1, MSG_DEPLOY_VALUE_EXPECTED),
        Line("50 ", 1, MSG_DEPLOY_BLOCK_EXPECTED)}},
      {"a value where a name belongs", "STARTDESCRIPTION 'x' ENDDESCRIPTION", GXE_DEPLOY_FAILED, {},
       {Line("50 ", 1, MSG_DEPLOY_NAME_EXPECTED), Line("50 ", 1, MSG_DEPLOY_BLOCK_EXPECTED)}},
      {"a directive outside a block", "STARTDESCRIPTION ENDDESCRIPTION\nFileType: 'x'", GXE_DEPLOY_FAILED, {"", },
       {Line("50 ", 2, MSG_DEPLOY_BLOCK_EXPECTED)}},
      {"a block without its end", "STARTDESCRIPTION a: 'x'", GXE_DEPLOY_FAILED, {},
       {Line("50 ", 1, MSG_DEPLOY_NAME_EXPECTED), Line("50 ", 1, MSG_DEPLOY_BLOCK_EXPECTED)}},
  };
  for (const Case& c : cases) {
    DeployOutput output;
    UserData ud("text-buffer", &output);
    JarManifestMap manifest;
    EXPECT_EQ(ParseManifestText(c.input, &manifest, &ud), c.result) << c.what;
    if (c.result == GX_OK) {
      EXPECT_EQ(Blocks(manifest), c.blocks) << c.what;
    }
    EXPECT_EQ(output.Lines(), c.lines) << c.what;
  }
}

TEST_F(ManifestTest, OneManifestIsBoundedInBlocksDirectivesNamesAndDiagnostics) {
  std::string blocks;
  for (size_t n = 0; n <= kMaxBlocks; ++n) blocks += "STARTDESCRIPTION ENDDESCRIPTION\n";
  std::string directives = "STARTDESCRIPTION\n";
  for (size_t n = 0; n <= kMaxDirectives; ++n) directives += "d" + std::to_string(n) + ": 'v'\n";
  directives += "ENDDESCRIPTION\n";
  struct Case {
    const char* what;
    std::string input;
    unsigned long id;
  };
  for (const Case& c : {Case{"blocks", blocks, MSG_DEPLOY_TOO_MANY_BLOCKS},
                        Case{"directives", directives, MSG_DEPLOY_TOO_MANY_DIRECTIVES}}) {
    DeployOutput output;
    UserData ud("text-buffer", &output);
    JarManifestMap manifest;
    EXPECT_EQ(ParseManifestText(c.input, &manifest, &ud), GXE_DEPLOY_FAILED) << c.what;
    ASSERT_FALSE(output.Lines().empty()) << c.what;
    EXPECT_NE(output.Lines()[0].find(Msg(c.id)), std::string::npos) << c.what;
  }
  // A name of 2000 characters is cut to its field.
  DeployOutput output;
  UserData ud("text-buffer", &output);
  JarManifestMap manifest;
  EXPECT_EQ(ParseManifestText("STARTDESCRIPTION " + std::string(2000, 'n') + ": 'v' ENDDESCRIPTION", &manifest, &ud),
            GX_OK);
  EXPECT_EQ(Blocks(manifest), std::vector<std::string>{std::string(kLineMax, 'n') + "=v;"});
  EXPECT_EQ(output.Lines(), std::vector<std::string>{Line("10 ", 1, MSG_DEPLOY_TEXT_TOO_LONG)});
  // A flood of stray characters: the first diagnostics, then one line.
  DeployOutput flood;
  Scan(std::string(5000, '@'), &flood);
  ASSERT_EQ(flood.Lines().size(), kMaxDiagnostics + 1u);
  EXPECT_EQ(flood.Lines().back(), "10 " + GXMsgText(g_tas.msgDB.get(), MSG_DEPLOY_DIAGNOSTICS_CUT, "text-buffer"));
  // The output itself stops at its bound with one line that says so.
  DeployOutput small(1024);
  for (int n = 0; n < 100; ++n) small.AppendString("10 " + std::string(40, 'o'));
  EXPECT_LE(small.Size(), 1024u);
  EXPECT_EQ(small.Lines().back(), "50 " + GXMsgText(g_tas.msgDB.get(), MSG_DEPLOY_OUTPUT_CUT, 1024ul));
}

TEST_F(ManifestTest, LogicalNamesInDoubleQuotesAreReplacedOnce) {
  const std::string conf = TasProcessState::Get().ConfFile();
  const std::string saved = gx::engine::test::ReadFile(conf);
  // The configuration with AppPath, the document root and these logical
  // names (into the sections start-up made, or new ones).
  auto write = [&](const std::string& names) {
    std::string text = saved;
    auto put = [&](const std::string& key, const std::string& lines) {
      const std::string header = "[SOFTWARE\\Brevanta\\Application Server\\4.0" + key + "]\n";
      const size_t at = text.find(header);
      if (at == std::string::npos) text += header + lines;
      else text.insert(at + header.size(), lines);
    };
    put("", "AppPath = \"/srv/app\"\n");
    put("\\CCS0\\HTTPAPI", "PATH = \"/srv/www\"\n");
    put("\\Deployment\\LogicalName", names);
    std::ofstream(conf) << text;
    GXGDSRefresh();
  };
  write("LIBS = \"/srv/lib\"\nLOOP = \"${LIBS}\"\n");
  GXPtr<IGXGDSKey> root;
  ASSERT_EQ(GXGDSGetLocalRoot(root.put()), GX_OK);
  Handler handler(root.get());
  struct Case {
    const char* what;
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      {"the application root", "${BAS_APPROOT}/x", "/srv/app/x"},
      {"in lower case", "${bas_approot}/x", "/srv/app/x"},
      {"the document root", "${WWW_DOCROOT}", "/srv/www"},
      {"a configured name", "a${LIBS}b${LIBS}", "a/srv/libb/srv/lib"},
      {"a name defined nowhere", "${NOPE}", "NOPE"},
      {"an unclosed name", "x${open", "x${open"},
      {"replaced once", "${LOOP}", "${LIBS}"},
  };
  for (const Case& c : cases) {
    DeployOutput output;
    EXPECT_EQ(Scan("\"" + c.value + "\"", &output, nullptr, &handler), (std::vector<Token>{{7, c.expected}, {0, ""}}))
        << c.what;
  }
  // A configured BAS_APPROOT wins over AppPath.
  write("BAS_APPROOT = \"/mine\"\n");
  DeployOutput output;
  EXPECT_EQ(Scan("\"${BAS_APPROOT}\"", &output, nullptr, &handler), (std::vector<Token>{{7, "/mine"}, {0, ""}}));
  // A replacement longer than its field is cut, with a warning.
  write("LONG = \"" + std::string(1000, 'l') + "\"\n");
  EXPECT_EQ(Scan("\"${LONG}${LONG}\"", &output, nullptr, &handler),
            (std::vector<Token>{{7, std::string(kLineMax, 'l')}, {0, ""}}));
  EXPECT_EQ(output.Lines(), std::vector<std::string>{Line("10 ", 1, MSG_DEPLOY_TEXT_TOO_LONG)});
  std::ofstream(conf) << saved;
  GXGDSRefresh();
}

}  // namespace
}  // namespace gx::tas::deploy
