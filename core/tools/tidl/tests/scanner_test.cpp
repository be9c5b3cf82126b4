// The scanner: which token and value each text gives (longest match, first
// rule on ties, letters in either case), the keyword table, brace and
// parenthesis depths, unterminated literals, and line counting across line
// directives.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "driver/session.h"
#include "scan/keywords.h"
#include "scan/token_dump.h"
#include "scan/tokens.h"
#include "scripted_parser.h"

namespace {

using namespace tidl;
using tidltest::ScriptedParser;

std::string Render(const ScannedToken& t) {
  switch (t.code) {
    case _INT: return "INT " + std::to_string(t.number);
    case _IDENT: return "ID " + t.text;
    case _STRING: return "STR " + t.text;
    case _CHAR: return "CHR " + t.text;
    case _DIRECTORY: return "DIR " + t.text;
    case _UID: return "UID " + t.text;
    case _VERSION: return "VER " + t.text;
    case _REAL: return "REAL " + t.text;
    case _RANGE: return "RANGE " + t.text;
    case _NOTINT: return "NOTINT " + t.text;
    default: break;
  }
  if (t.code < 257) return std::string("'") + static_cast<char>(t.code) + "'";
  std::string s = "KW " + t.text + "=" + std::to_string(t.code);
  if (t.scalarIndex >= 0) s += " scalar " + std::to_string(t.scalarIndex);
  return s;
}

struct Scan {
  std::string tokens;
  std::string printed;
  int errors;
};

Scan ScanText(const std::string& text) {
  SessionScope scope;
  auto* parser = new ScriptedParser;
  scope.session().parser.reset(parser);
  parser->Feed(text);
  testing::internal::CaptureStdout();
  std::string joined;
  for (const ScannedToken& t : tidl::tokens(*parser)) joined += (joined.empty() ? "" : " | ") + Render(t);
  return {joined, testing::internal::GetCapturedStdout(), parser->NumErrors()};
}

TEST(Scanner, TokenForms) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"version \\version", "KW version=315 | ID version"},
      {"INTERFACE Interface coclass", "KW INTERFACE=262 | KW Interface=262 | KW coclass=260"},
      {"implements volatile", "KW implements=321 | KW volatile=342"},
      {"long ulong boolean lpcstr octet", "KW long=278 scalar 11 | KW ulong=267 scalar 16 | KW boolean=327 scalar 2 | "
                                          "KW lpcstr=270 scalar 29 | KW octet=284 scalar 22"},
      {"1.0 1.00 1.10 1.2.3 1.23.4 1.2.34",
       "VER 1.0 | REAL 1.00 | REAL 1.10 | VER 1.2.3 | VER 1.23.4 | VER 1.2.3 | INT 4"},
      {"1.2.3.4 .5e+3 1.5E-2", "VER 1.2.3.4 | REAL .5e+3 | REAL 1.5E-2"},
      {"1e5 12ab 0x1Ful 0X10 12L 7u - 12 -3", "INT 485 | INT 4779 | INT 31 | INT 16 | INT 12 | INT 7 | INT -12 | INT -3"},
      {"~12u 1..5 ..", "NOTINT ~12u | RANGE 1..5 | RANGE  .."},  // the range keeps its leading blanks
      {"in / out in/outx IN/OUT in/out", "KW in / out=297 | ID in/outx | KW IN/OUT=297 | KW in/out=297"},
      {"abc/def a1/b", "ID abc/def | ID a1 | ID /b"},
      {"/ x", "ID / | ID x"},
      {"/b /", "DIR /b /"},
      {"C:\\ C:\\gen\\out\\ gen\\ gen\\x", "DIR C:\\ | DIR C:\\gen\\out\\ | DIR gen\\ | DIR gen\\ | ID x"},
      {"/usr/local/ / usr / local / /usr", "DIR /usr/local/ | DIR / usr / local / | ID /usr"},
      {"CE3416C0-3078-11D1-AB56-0060082DACBE", "UID CE3416C0-3078-11D1-AB56-0060082DACBE"},
      {"x CE3416C0 - 3078-11D1-AB56-0060082DACBE", "ID x | UID  CE3416C0 - 3078-11D1-AB56-0060082DACBE"},
      {"\"a\\\"b\" L\"wide\" 'x' '\\n' '\\101' '\\x4F'",
       "STR \"a\\\"b\" | STR L\"wide\" | CHR 'x' | CHR '\\n' | CHR '\\101' | CHR '\\x4F'"},
      {"\"ab\\q\"", "'\"' | DIR ab\\ | ID q | '\"'"},  // a bad escape: no literal
      {"  # skipped line\na # b", "ID a | '#' | ID b"},
      {"// comment\nx // tail\ny // at the end", "ID x | ID y"},
      {"{ ( ) } ; : , . * & = [ ] < > @", "'{' | '(' | ')' | '}' | ';' | ':' | ',' | '.' | '*' | '&' | '=' | '[' | ']' | "
                                          "'<' | '>' | '@'"},
  };
  for (const auto& [text, expected] : cases) {
    Scan scan = ScanText(text);
    EXPECT_EQ(scan.tokens, expected) << text;
    EXPECT_EQ(scan.errors, 0) << text;
  }
}

// Integer literals keep their value in 64 bits; hexadecimal ones of up to 32
// bits are bit patterns. Beyond 64 bits a literal is an error and stands for 0.
TEST(Scanner, IntegerLiteralsKeepSixtyFourBits) {
  struct Case {
    const char* text;
    const char* tokens;
    int errors;
  };
  const Case cases[] = {
      {"4000000000 4294967297 2147483648", "INT 4000000000 | INT 4294967297 | INT 2147483648", 0},
      {"4000000000ul -4000000000 - 2147483649", "INT 4000000000 | INT -4000000000 | INT -2147483649", 0},
      {"9223372036854775807 -9223372036854775808", "INT 9223372036854775807 | INT -9223372036854775808", 0},
      {"0xFFFFFFFF 0x80004005 0x7fffffff 0xffffffffu", "INT -1 | INT -2147467259 | INT 2147483647 | INT -1", 0},
      {"0x100000000 0x7FFFFFFFFFFFFFFF 1ffffffffa", "INT 4294967296 | INT 9223372036854775807 | INT 137438953466", 0},
      {"9223372036854775808", "INT 0", 1},
      {"-9223372036854775809 99999999999999999999999", "INT 0 | INT 0", 2},
      {"0x8000000000000000 0x10000000000000000", "INT 0 | INT 0", 2},
  };
  for (const Case& c : cases) {
    Scan scan = ScanText(c.text);
    EXPECT_EQ(scan.tokens, c.tokens) << c.text;
    EXPECT_EQ(scan.errors, c.errors) << c.text;
  }
  EXPECT_EQ(ScanText("x = 18446744073709551616;").printed,
            " (1): error TIDL-015: Integer constant out of range\nx = 18446744073709551616;\n");
}

TEST(Scanner, AGuidWithAShortGroupIsNoGuid) {
  Scan scan = ScanText("CE3416C0-3078-11D1-AB56-0060082DACB");
  EXPECT_TRUE(scan.tokens.starts_with("ID CE3416C0 | ")) << scan.tokens;
  EXPECT_EQ(scan.tokens.find("UID"), std::string::npos) << scan.tokens;
}

TEST(Scanner, UnterminatedLiteralsAreReportedAndKept) {
  Scan scan = ScanText("interface\n  \"abc\n'q\nnext");
  EXPECT_EQ(scan.tokens, "KW interface=262 | STR \"abc | CHR 'q | ID next");
  EXPECT_EQ(scan.errors, 2);
  EXPECT_EQ(scan.printed,
            " (2): error TIDL-015: Unterminated string\n  \"abc\n"
            " (3): error TIDL-015: Unterminated character\n'q\n");
  // At the end of the input (no newline follows) the quote stands alone.
  EXPECT_EQ(ScanText("\"abc").tokens, "'\"' | ID abc");
}

TEST(Scanner, DepthsAndLinesAcrossDirectives) {
  SessionScope scope;
  auto* parser = new ScriptedParser;
  scope.session().parser.reset(parser);
  parser->Feed("{ (\n# 12 \"x.idl\"\na ) {\nb\n#pragma ident\nc\n# 3 \"dir/q\\\"uote.idl\" 2\nd\n");
  std::vector<ScannedToken> all = tidl::tokens(*parser);
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(parser->BraceDepth(), 2);
  EXPECT_EQ(parser->ParenDepth(), 0);
  auto at = [&](size_t i) { return all[i].file + ":" + std::to_string(all[i].line); };
  EXPECT_EQ(at(0), ":1");          // before any directive: the first line
  EXPECT_EQ(at(2), "x.idl:12");    // the directive for line 12
  EXPECT_EQ(at(5), "x.idl:13");
  EXPECT_EQ(at(6), ":0");          // any # line is a directive
  EXPECT_EQ(at(7), "dir/q\"uote.idl:3");  // the name without quotes, escapes or flags
}

// Bytes above 127 (a definition file in another encoding, or garbage) are
// characters like any other that no rule names: each is a token of its own,
// and the scan goes on to the end. The scanner's tables once had room for
// 7-bit input only: such a byte was read past a table and could loop forever.
TEST(Scanner, BytesAboveSevenBitsAreSingleCharacters) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a \xF3 b", "ID a | '\xF3' | ID b"},
      {"\xF3\n\x17\n", "'\xF3' | '\x17'"},
      {"x\xFF\x80y", "ID x | '\xFF' | '\x80' | ID y"},
      {"\"\xE9t\xE9\"", "STR \"\xE9t\xE9\""},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(ScanText(text).tokens, expected) << text;
}

TEST(Scanner, ALongLineIsOneLine) {
  std::string name(20000, 'n');
  Scan scan = ScanText("a " + name + " b\nc");
  EXPECT_EQ(scan.tokens, "ID a | ID " + name + " | ID b | ID c");
}

TEST(KeywordTable, HoldsEachKeywordOnceWithItsOwnToken) {
  const auto& table = KeyWordTable();
  EXPECT_EQ(table.size(), 131u);
  std::set<std::string> texts;
  std::set<int> tokens;
  for (const Keyword& k : table) {
    texts.insert(k.text);
    tokens.insert(k.token);
    EXPECT_EQ(FindKeyword(k.text), &k);
  }
  EXPECT_EQ(texts.size(), 131u);
  EXPECT_EQ(tokens.size(), 131u);
  EXPECT_EQ(FindKeyword("Java_Class")->token, TOK_JAVA_IMPL);
  EXPECT_EQ(FindKeyword("javaclass"), nullptr);
  EXPECT_EQ(FindKeyword(std::string(100, 'a')), nullptr);
}

}  // namespace
