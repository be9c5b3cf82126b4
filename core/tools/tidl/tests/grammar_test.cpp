// The grammar over source texts: what it accepts, the messages of its error
// forms and where recovery goes on or gives up, and that no prefix of a
// valid file crashes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/session.h"
#include "parse/oml_parser.h"

namespace {

using namespace tidl;

// Gives source texts straight to the parser, with no file and no preprocessor, and judges each
// parse by its console output, its error count and whether the syntax phase threw. Feed hands over
// the text and SyntaxPhase then pulls tokens through yylex. Tests of messages and recovery go
// through ParseText, which opens a session of its own for each call, so that no error count or
// parser state passes from one text to the next. The test of exceptions in mid-parse drives its
// parser directly, because it needs a scanner that fails at a chosen token.
class FedParser : public OMLParser {
 public:
  void Feed(std::string text) { StartInput(std::move(text)); }
};

// What is left of a parse once its session is gone. The members have no defaults, so a plain
// `Parse parse;` must be assigned before it is read.
struct Parse {
  std::string printed;
  int errors;
  bool gaveUp;  // the syntax phase threw
};

// The session owns the parser after the reset, so the raw pointer is good only until this function
// returns; the result is therefore built from values. Only the two exception types caught below
// count as giving up. Another type leaves the function and fails the calling test.
Parse ParseText(const std::string& text) {
  SessionScope scope;
  auto* parser = new FedParser;
  scope.session().parser.reset(parser);
  // The directive takes a line of its own and numbers the next one, so the first line of `text` is
  // reported as "t.idl (1)".
  parser->Feed("# 1 \"t.idl\"\n" + text);
  testing::internal::CaptureStdout();
  bool gaveUp = false;
  try {
    parser->SyntaxPhase();
  } catch (C_YaccToken*) {
    gaveUp = true;
  } catch (const InternalError&) {
    gaveUp = true;
  }
  // The initializers run from left to right: the capture ends first, then the errors are counted,
  // all while the session still holds the parser.
  return {testing::internal::GetCapturedStdout(), parser->NumErrors(), gaveUp};
}

const char* kGuid = "CE3416C0-3078-11D1-AB56-0060082DACBE";

// Puts the uuid attribute in front of a declaration, on the same line, so that line numbers in
// messages stay at 1. The table of errors below shows a bare coclass refused at its first word.
std::string Decorated(const std::string& rest) { return std::string("[uuid(") + kGuid + ")] " + rest; }

// Each text must pass three checks, because they catch different things: an error counted, an
// exception, and output that is not counted as an error.
TEST(Grammar, AcceptsEveryDeclarationForm) {
  const std::vector<std::string> accepted = {
      Decorated("coclass C { interface I; };"),
      Decorated("coclass C : Base { [hide] interface I { f(a, [in] b); g; }; };"),
      "interface I;",
      "interface I : A, B { };",
      "interface J extends A { };",
      "interface object { };",
      "interface I { long f() ;;;; void g(); };",
      "interface I { public void f() };",
      "interface I { stdmethod(Go)([in] long a); stdmethod_(long, Count)(); };",
      "interface I { [call_as(x)] long f([in, out] long* a, [out] IUnknown** b) raises(E1, m.E2); };",
      "interface I { readonly attribute long size; static final long N = 4; exception E { long code; }; };",
      "typedef long *PL; typedef [hide] struct S *PS; typedef sequence<long, 10> Longs;",
      "struct S { long a[10]; unsigned char b[]; const unsigned long c; union U { long x; } u; };",
      "enum E { A, B = 3, C = 'c', }; union { short s; } ; struct T;",
      "import a.b.*; import \"x.idl\"; package com.x;",
      "cpp_quote(\"doc\") module M { interface I { }; };",
      "cpp_quote(doc) module M { cpp_quote(object) interface I { }; };",
      "global cpp_quote(\"unit\") global [extension_name(ext), gen_dir(/tmp/out/)] interface I;",
      "[gen_dir(out\\), project_file(C:\\proj\\ com.x), synch_level(use_module_lock), "
      "extension_language(java_code), pointer_default(unique), version(1.0), helpcontext(7), "
      "helpstring(\"h\"), java_class(a.b.C), no_gen, no_cpp_gen, ejb_home_interface] module M { struct S { long x; }; };",
      "interface I { void f(object o, version v, class c, sequence s); };",
  };
  for (const std::string& text : accepted) {
    Parse parse = ParseText(text);
    EXPECT_EQ(parse.errors, 0) << text << "\n" << parse.printed;
    EXPECT_FALSE(parse.gaveUp) << text;
    EXPECT_EQ(parse.printed, "") << text;
  }
}

// The forms that recover report twice, first the unexpected token and then the construct it
// spoiled, and the parse still ends without an exception. With `gaveUp` true the syntax phase must
// throw.
TEST(Grammar, ErrorFormsReportAndRecoverOrGiveUp) {
  struct Case {
    std::string text;
    std::string printed;  // what the console shows first
    bool gaveUp;
  };
  const std::vector<Case> cases = {
      {"coclass C {};", "t.idl (1): error TIDL-015: syntax error at coclass\ncoclass C {};\n", true},
      {"module M { };", "t.idl (1): error TIDL-015: syntax error at }\nmodule M { };\n", true},
      {"[] interface J {};",
       "t.idl (1): error TIDL-015: syntax error at ]\n[] interface J {};\n"
       "t.idl (1): error TIDL-015: Error in attribute list\n[] interface J {};\n",
       false},
      {"[use_no_lock] interface J {};",
       "t.idl (1): error TIDL-015: syntax error at use_no_lock\n[use_no_lock] interface J {};\n"
       "t.idl (1): error TIDL-015: Error in attribute list\n[use_no_lock] interface J {};\n",
       false},
      {"interface I { void f(long a long b); };",
       "t.idl (1): error TIDL-015: syntax error at long\ninterface I { void f(long a long b); };\n"
       "t.idl (1): error TIDL-015: Error: I::f parameter list\n",
       false},
      {"interface I { void f() raises(A B); };",
       "t.idl (1): error TIDL-015: syntax error at B\ninterface I { void f() raises(A B); };\n"
       "t.idl (1): error TIDL-015: Error: I::f exception list\n",
       false},
      {Decorated("coclass C { interface I { f(a b); }; };"),
       "t.idl (1): error TIDL-015: syntax error at b\n",
       false},
      {Decorated("coclass C { interface I [ }; };"),
       "t.idl (1): error TIDL-015: syntax error at [\n" + Decorated("coclass C { interface I [ }; };\n") +
           "t.idl (1): error TIDL-015: Error in C::I interface specification\n",
       true},
      // A reserved word, or a number no rule takes, where a method starts: the
      // modifier error forms report it until the eleventh error.
      {"interface I { implements long x; };", "t.idl (1): error TIDL-015: syntax error at implements\n", true},
      {"interface I { 1.5 f(); };", "t.idl (1): error TIDL-015: syntax error at 1.5\n", true},
  };
  for (const Case& c : cases) {
    Parse parse = ParseText(c.text);
    // Only the start is compared, since a parse may print more after the messages a case is about.
    // For the same reason the error count below has just a lower bound.
    EXPECT_TRUE(parse.printed.starts_with(c.printed)) << c.text << "\n" << parse.printed;
    EXPECT_EQ(parse.gaveUp, c.gaveUp) << c.text << "\n" << parse.printed;
    EXPECT_GE(parse.errors, 1) << c.text;
  }
  // The table checks only the first message for this text. The second one follows the echoed
  // source line, so it is looked for on its own, with the full path C::I::f in it.
  Parse spec = ParseText(Decorated("coclass C { interface I { f(a b); }; };"));
  EXPECT_NE(spec.printed.find("Error: C::I::f parameter specification"), std::string::npos) << spec.printed;
}

TEST(Grammar, AMethodWithoutItsSemicolonRepeatsUntilTheEleventhError) {
  for (const char* ending : {"", ";;", ";;;"}) {
    SessionScope scope;
    Parse parse;
    std::string text = std::string("interface I {\n  void f()") + ending + "\n};\n";
    try {
      parse = ParseText(text);
    } catch (...) {
      // FAIL returns from the test, so the checks below never read a `parse` that was not
      // assigned.
      FAIL() << "must not escape";
    }
    EXPECT_TRUE(parse.gaveUp) << text;
    EXPECT_EQ(parse.errors, 11) << text;
    EXPECT_NE(parse.printed.find("Error in I method definition"), std::string::npos) << parse.printed;
    EXPECT_NE(parse.printed.find("too many errors"), std::string::npos) << parse.printed;
  }
}

// A parser whose scanner fails at its nth token (a builder's check failing
// in mid-parse throws the same way).
class FailingParser : public FedParser {
 public:
  // `at` counts from 1: with 1 the first call of yylex throws, with 3 two tokens get through and
  // the third call throws.
  explicit FailingParser(int at) : m_left(at) {}
  int yylex() override {
    // Throws a pointer, to match the C_YaccToken* that the tests catch.
    if (--m_left == 0) throw &ErrorToken();
    return FedParser::yylex();
  }

 private:
  // Calls left up to and including the one that fails; it is lowered before the test for zero.
  int m_left;
};

// An exception through the grammar while it holds names (on its stack and
// as the look-ahead): the parse ends, and under the sanitizers nothing it
// made is left behind, wherever it stops.
TEST(Grammar, AnExceptionThroughTheGrammarLeavesNothingBehind) {
  const std::string text = "module M { interface I : A, B { HRESULT f([in] Name n, [out] long* r); }; "
                           "typedef sequence<Name> Names; };";
  // With each word and sign as one token the text has 38, so 39 makes the call fail that would
  // report the end of the input. A shorter text would let the last rounds finish without a throw
  // and fail the test; a longer one needs a higher bound to be covered whole.
  for (int at = 1; at < 40; ++at) {
    SessionScope scope;
    auto* parser = new FailingParser(at);
    scope.session().parser.reset(parser);
    // A new parser and session in each round, since the countdown is used up and the grammar was
    // left in the middle of a text.
    parser->Feed("# 1 \"t.idl\"\n" + text);
    EXPECT_THROW(parser->SyntaxPhase(), C_YaccToken*) << at;
  }
}

// A document whose string the scanner reported unterminated keeps what it
// has; the one error is the scanner's.
TEST(Grammar, AnUnterminatedDocumentStringIsOneError) {
  Parse parse = ParseText("cpp_quote(\"open\n) interface I { };");
  EXPECT_EQ(parse.errors, 1);
  EXPECT_FALSE(parse.gaveUp);
  EXPECT_TRUE(parse.printed.starts_with("t.idl (1): error TIDL-015: Unterminated string")) << parse.printed;
}

// A second package statement is an error of its own; the parse goes on.
TEST(Grammar, APackageGivenTwiceIsAnError) {
  Parse parse = ParseText("package a; package b; interface I { };");
  EXPECT_EQ(parse.errors, 1);
  EXPECT_TRUE(parse.printed.starts_with("t.idl (1): error TIDL-015: A package is given twice")) << parse.printed;
}

// The text holds nested blocks, attributes, lists and a quoted string, so that the cuts fall
// inside many kinds of construct, and also inside words.
TEST(Grammar, EveryPrefixOfAValidFileEndsCleanly) {
  std::string text = Decorated(
      "coclass C : B { interface I { f([in] a, b); }; };\n"
      "module M { interface I : A { [out] long f([in] long a[3], [out] S** s) raises(E); attribute long n; }; "
      "struct S { long a; union U { short x; } u; }; enum E { X = 1, Y }; typedef sequence<long> L; };\n"
      "import a.b.*; cpp_quote(\"end\")\n");
  // Starts with the empty text and, because of `<=`, ends with the whole one.
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    Parse parse = ParseText(text.substr(0, cut));
    // Only the whole text must be free of errors. A shorter one may be valid or not, depending on
    // where the cut falls; for it the test asks only that ParseText returns.
    if (cut == text.size()) {
      EXPECT_EQ(parse.errors, 0) << parse.printed;
    }
  }
}

}  // namespace
