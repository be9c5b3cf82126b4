// The model tokens' diagnostics: file-and-line messages, the numbered prefix,
// both assertion forms, logging by severity, documents as comments, the
// in-memory log, and the parser's error and warning reports.
#include <gtest/gtest.h>

#include <sstream>

#include "diag/log_str.h"
#include "diag/ytoken.h"
#include "driver/session.h"
#include "gx/iids.h"
#include "scripted_parser.h"

namespace {

using tidl::C_YaccToken;
using tidltest::ScriptedParser;

ScriptedParser& UseParser(tidl::Session& session) {
  session.parser = std::make_unique<ScriptedParser>();
  return static_cast<ScriptedParser&>(*session.parser);
}

TEST(YaccToken, TakesFileAndLineFromTheParserAndFormatsItsMessage) {
  tidl::SessionScope scope;
  {
    C_YaccToken orphan;  // no parser: no file, line 0
    EXPECT_EQ(orphan.GetLineNo(), 0u);
    EXPECT_EQ(orphan.GetErrorMessage().str(), "Unknown Error");
    orphan.SetErrorMessage(tidl::GXString("bad type"));
    EXPECT_EQ(orphan.GetErrorMessage().str(), "bad type");
  }
  UseParser(scope.session()).At("a.idl", 12);
  C_YaccToken token;
  EXPECT_EQ(token.GetFileName()->str(), "a.idl");
  EXPECT_EQ(token.GetErrorMessage().str(), "a.idl (12): Unknown Error");
  token.SetErrorMessage(tidl::GXString("bad type"));
  EXPECT_EQ(token.GetErrorMessage().str(), "a.idl (12): bad type");
  EXPECT_EQ(token.GetErrorMessage(1).str(), "Unknown Error");

  token.SetDocument(std::make_unique<tidl::GXString>("doc"));
  token.SetCloned(1);
  C_YaccToken copy(token);  // copies place, document and flag, not the message
  EXPECT_EQ(copy.GetErrorMessage().str(), "a.idl (12): Unknown Error");
  EXPECT_EQ(copy.GetDocument()->str(), "doc");
  EXPECT_TRUE(copy.IsCloned());
}

TEST(YaccToken, NumberedPrefixOnlyWithTheFlag) {
  tidl::SessionScope scope;
  C_YaccToken token;
  ASSERT_TRUE(token.SetErrorMsg(tidl::g_pMsgDB(), 0x80390007, 1, 1, {3}));
  EXPECT_EQ(token.GetErrorMessage(0).str(), "TIDL-007: tidl: 3 error(s)\n");
  ASSERT_TRUE(token.SetErrorMsg(tidl::g_pMsgDB(), 0x80390032, 1, 0, {"x.idl"}));
  EXPECT_EQ(token.GetErrorMessage(0).str(), "error: cannot read input file x.idl\n");
  // A number the table lacks, or no database: false and the message stays.
  EXPECT_FALSE(token.SetErrorMsg(tidl::g_pMsgDB(), 0x80390010, 1, 1, {}));
  EXPECT_FALSE(token.SetErrorMsg(nullptr, 0x80390007, 1, 1, {}));
  EXPECT_EQ(token.GetErrorMessage(0).str(), "error: cannot read input file x.idl\n");
}

TEST(YaccToken, LogMessagePrintsAndThrowsOnlyErrors) {
  tidl::SessionScope scope;
  C_YaccToken token;
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(token.LogMessage(nullptr, tidl::g_pMsgDB(), 0x80390006, 2, 0, {2}));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "tidl: 2 warning(s)\n");

  testing::internal::CaptureStdout();
  try {
    token.LogMessage(nullptr, tidl::g_pMsgDB(), 0x80390009, 4, 0, {"out.h"});
    ADD_FAILURE() << "severity 4 must throw";
  } catch (C_YaccToken* thrown) {
    EXPECT_EQ(thrown, &token);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "error: cannot open output file out.h\n");

  // An unknown message still throws at severity 4, printing nothing.
  testing::internal::CaptureStdout();
  EXPECT_THROW(token.LogMessage(nullptr, tidl::g_pMsgDB(), 0x80390010, 4, 0), C_YaccToken*);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // With a log the text goes there instead of the console.
  tidl::C_LogStr log;
  testing::internal::CaptureStdout();
  token.LogMessage(&log, tidl::g_pMsgDB(), 0x80390008, 1, 0, {"-x"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(log.Text().str(), "tidl: invalid option -x ignored\n");
}

TEST(YaccToken, AssertWithIdZeroReportsTheElementAndWithAnIdKeepsTheMessage) {
  tidl::SessionScope scope;
  UseParser(scope.session()).At("m.idl", 4);
  C_YaccToken token;
  const void* present = &token;
  testing::internal::CaptureStdout();
  EXPECT_NO_THROW(token.TIDL_ASSERT(present, 0));
  EXPECT_NO_THROW(token.TIDL_ASSERT(true, 0));
  EXPECT_THROW(token.TIDL_ASSERT(static_cast<const void*>(nullptr), 0), C_YaccToken*);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Internal compiler error (Unknown Error) in C_ErrorToken , m.idl (4)\n");

  testing::internal::CaptureStdout();
  try {
    token.TIDL_ASSERT(false, 0x80390032, {"gone.idl"});
    ADD_FAILURE() << "must throw";
  } catch (C_YaccToken* thrown) {
    EXPECT_EQ(thrown->GetErrorMessage().str(), "m.idl (4): error: cannot read input file gone.idl\n");
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "an id's message is left to the catcher";
}

TEST(YaccToken, InlineAssertThrowsTheSourcePlace) {
  testing::internal::CaptureStderr();
  try {
    tidl::TIDL_ASSERT(false);
    ADD_FAILURE() << "must throw";
  } catch (const tidl::InternalError& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("[diagnostics_test.cpp:")) << e.what();
    EXPECT_TRUE(std::string(e.what()).ends_with("] : Internal compiler error")) << e.what();
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Internal compiler error");
  EXPECT_NO_THROW(tidl::TIDL_ASSERT(true));
}

TEST(YaccToken, DocumentsBecomeCommentLines) {
  struct Case {
    const char* document;
    bool tet;
    int indent;
    const char* comment;
    const char* document_lines;
  };
  const Case cases[] = {
      {"one\ntwo", false, 0, "cpp_quote(\"one\");\ncpp_quote(\"two\");\n", "one\ntwo\n"},
      {"end\n", false, 1, "\tcpp_quote(\"end\");\n\tcpp_quote(\"\");\n", "\tend\n\t\n"},
      {"say \"hi\"", false, 0, "cpp_quote(\"say \"hi\"\");\n", "say \"hi\"\n"},
      {"// kept\nplain", true, 2, "\t\tcpp_quote(\"// kept\");\n\t\tcpp_quote(\"plain\");\n",
       "\t\t// kept\n\t\t// plain\n"},
  };
  for (const Case& c : cases) {
    tidl::SessionScope scope;
    scope.session().switches->tetMode = c.tet;
    for (int i = 0; i < c.indent; ++i) tidl::indent().Raise();
    C_YaccToken token;
    std::ostringstream comment, document, none;
    token.GenComment(none);
    EXPECT_EQ(none.str(), "");
    token.SetDocument(std::make_unique<tidl::GXString>(c.document));
    token.GenComment(comment);
    token.GenDocument(document);
    EXPECT_EQ(comment.str(), c.comment) << c.document;
    EXPECT_EQ(document.str(), c.document_lines) << c.document;
  }
}

TEST(LogStr, AnswersItsInterfacesAndCollectsText) {
  auto* log = new tidl::C_LogStr("start ");
  void* out = &out;
  EXPECT_EQ(log->QueryInterface(IID_IGXEventLog, nullptr), 0x80240002u);
  EXPECT_EQ(log->QueryInterface(IID_IGXModule, &out), 0x80240003u);
  EXPECT_EQ(out, nullptr);
  ASSERT_EQ(log->QueryInterface(IID_IGXEventLog, &out), 0u);
  EXPECT_EQ(out, static_cast<IGXEventLog*>(log));
  log->WriteLog(4, 0, "one");
  log->WriteLog(1, 0, " two");
  EXPECT_EQ(log->Text().str(), "start one two");
  log->Initialize();
  EXPECT_EQ(log->Text().str(), "");
  EXPECT_EQ(log->Release(), 1u);
  EXPECT_EQ(log->Release(), 0u);
}

TEST(ParserMessages, ErrorsShowTheSourceLineAndWarningsDoNot) {
  tidl::SessionScope scope;
  ScriptedParser& parser = UseParser(scope.session());
  parser.At("a.idl", 7, "interface foo bar;\n", "foo");
  testing::internal::CaptureStdout();
  parser.yyerror("syntax error");
  parser.yyerror2(tidl::MSG_WARNING, "odd spacing", 2);
  parser.yyerror2(tidl::MSG_WARNING, "syntax error in warning", 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "a.idl (7): error TIDL-015: syntax error at foo\ninterface foo bar;\n"
            "a.idl (5): warning TIDL-017: odd spacing\n"
            "a.idl (7): error TIDL-015: syntax error in warning\ninterface foo bar;\n");
  EXPECT_EQ(parser.NumErrors(), 1);
  EXPECT_EQ(parser.NumWarnings(), 2);
  EXPECT_THROW(parser.RegisterError(2), tidl::InternalError);
}

TEST(ParserMessages, PrintPosMarksTheSpanUnderTheLine) {
  tidl::SessionScope scope;
  ScriptedParser& parser = UseParser(scope.session());
  parser.At("a.idl", 1, std::string("a\x01\tbc\nrest", 10));
  const char* line = parser.SourceLine().data();
  struct Case {
    const char* begin;
    const char* end;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, nullptr, ""},
      {line, nullptr, "a?\tbc\n"},
      {line + 3, line + 3, "a?\tbc\n^\n"},
      {line + 4, line + 1, "a?\tbc\n^\n"},
      {line, line + 4, "a?\tbc\n  \t ^\n"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    parser.print_pos(c.begin, c.end);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
  }
}

}  // namespace
