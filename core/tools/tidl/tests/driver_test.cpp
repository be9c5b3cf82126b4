// The driver: the program's exit status and output for whole command lines,
// and how one input file's errors, warnings and failures end that file only.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "driver/session.h"
#include "program_run.h"
#include "scripted_parser.h"

namespace {

namespace fs = std::filesystem;
using tidltest::ProgramRun;
using tidltest::RunTidl;
using tidltest::ScriptedParser;
using tidltest::TempDir;


TEST(TidlProgram, NoArgumentsPrintsTheFourUsageLines) {
  ProgramRun run = RunTidl("");
  EXPECT_EQ(run.status, 1);
  ASSERT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 4) << run.out;
  EXPECT_TRUE(run.out.starts_with("usage: tidl")) << run.out;
}

TEST(TidlProgram, OptionsOnlySucceedEvenWhenInvalid) {
  ProgramRun run = RunTidl("-Q -W2 -gd -DX=1 -x /Q /gih");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "tidl: invalid option -x ignored\n");
}

// An argument starting with '/' is an option only in the slash form of a
// valid option; any other absolute path is an input file and fails as one.
TEST(TidlProgram, SlashArgumentsThatAreNoOptionFailAsInputFiles) {
  TempDir dir;
  const struct {
    std::string arg, out;
  } cases[] = {
      {"/no/such/file.idl", "error: cannot read input file /no/such/file.idl\n"},
      {"/nothing.idl", "error: cannot read input file /nothing.idl\n"},
      {"'" + dir.path().string() + "'", "error: cannot read input file " + dir.path().string() + "\n"},
  };
  for (const auto& c : cases) {
    ProgramRun run = RunTidl(c.arg, dir.path());
    EXPECT_EQ(run.status, 1) << c.arg;
    EXPECT_EQ(run.out, c.out) << c.arg;
  }
  // The slash form of a generator option is that option: only options,
  // nothing to read.
  ProgramRun option = RunTidl("/gjd", dir.path());
  EXPECT_EQ(option.status, 0);
  EXPECT_EQ(option.out, "");
}

TEST(TidlProgram, AMissingFileFailsAndTheNextIsStillHandled) {
  TempDir dir;
  fs::path good = dir.Write("good.idl", "interface B;\n");
  ProgramRun run = RunTidl("missing.idl '" + good.string() + "' other.idl", dir.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "error: cannot read input file missing.idl\nerror: cannot read input file other.idl\n");
  EXPECT_EQ(RunTidl("'" + good.string() + "'", dir.path()).status, 0) << "an absolute path is an input file";
}

TEST(TidlProgram, BadInputFailsWithAMessageAndLeavesNoTemporaryFile) {
  TempDir dir;
  TempDir tmp;
  dir.Write("include.idl", "interface A;\n#include \"nowhere.idl\"\n");
  dir.Write("string.idl", "interface A {\n  \"open\n};\n");
  dir.Write("good.idl", "interface B;\n");
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"missing.idl", "error: cannot read input file missing.idl\n"},
      {"include.idl", "error: the preprocessor failed:\ninclude.idl:2:10: fatal error: nowhere.idl"},
      {"string.idl", "string.idl (2): error TIDL-015: Unterminated string\n  \"open\n"},
  };
  for (const auto& [file, message] : cases) {
    ProgramRun run = RunTidl("-Q " + file + " good.idl", dir.path(), tmp.path());
    EXPECT_EQ(run.status, 1) << file;
    EXPECT_TRUE(run.out.starts_with(message)) << file << ": " << run.out;
    EXPECT_TRUE(fs::is_empty(tmp.path())) << file;
  }
  EXPECT_EQ(RunTidl("good.idl", dir.path(), tmp.path()).status, 0);
}

// Compiles the named files in order; answers each
// file's result.
std::vector<int> CompileAll(const std::vector<const char*>& files) {
  std::vector<int> results;
  for (const char* f : files) results.push_back(tidl::CompileFile(f));
  return results;
}

TEST(CompileFile, TheEleventhErrorAbandonsTheFileAndTheNextFileRuns) {
  tidl::SessionScope scope;
  auto* parser = new ScriptedParser;
  scope.session().parser.reset(parser);
  std::vector<std::string> compiled;
  parser->syntax = [&](ScriptedParser& p) {
    std::string file = p.GetCurrentFileName();
    int errors = file == "ten.idl" ? 10 : file == "eleven.idl" ? 12 : 0;
    int warnings = file == "warned.idl" ? 50 : 0;
    for (int i = 0; i < warnings; ++i) p.yyerror2(tidl::MSG_WARNING, "w", 0);
    for (int i = 0; i < errors; ++i) p.yyerror2(tidl::MSG_ERROR, "e", 0);
    return true;
  };
  parser->generation = [&](ScriptedParser& p) { compiled.push_back(p.GetCurrentFileName()); };

  testing::internal::CaptureStdout();
  std::vector<int> results = CompileAll({"ten.idl", "eleven.idl", "warned.idl", "clean.idl"});
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(results, (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(compiled, (std::vector<std::string>{"warned.idl", "clean.idl"}));

  auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("ten.idl (1): error"), 10u);
  EXPECT_EQ(count("eleven.idl (1): error"), 11u) << "nothing is reported after the eleventh error";
  EXPECT_EQ(count("too many errors"), 1u);
  EXPECT_EQ(count("tidl: 10 error(s)\n"), 1u);
  EXPECT_EQ(count("tidl: 11 error(s)\n"), 1u);
  EXPECT_EQ(count("warned.idl (1): warning"), 50u);
  EXPECT_EQ(count("tidl: 50 warning(s)\n"), 1u) << "counts are per file";
  EXPECT_EQ(count("warning(s)"), 1u);
}

TEST(CompileFile, AFailingPhaseRemovesTheFilesOutputs) {
  tidl::SessionScope scope;
  auto* parser = new ScriptedParser;
  scope.session().parser.reset(parser);
  TempDir dir;
  fs::path kept = dir.path() / "kept.h";
  fs::path dropped = dir.path() / "dropped.h";
  struct Case {
    const char* file;
    std::function<void()> fail;  // run after the output is written
    int result;
    bool exists;
  };
  ScriptedParser* p = parser;
  const std::vector<Case> cases = {
      {"ok.idl", [] {}, 0, true},
      {"token.idl", [p] { p->ErrorToken().LogMessage(nullptr, tidl::g_pMsgDB(), 0x80390009, 4, 0, {"x"}); }, 1, false},
      {"internal.idl", [] { tidl::TIDL_ASSERT(false); }, 1, false},
      {"text.idl", [] { throw std::runtime_error("semantic error"); }, 1, false},
  };
  for (const Case& c : cases) {
    fs::path out = c.result == 0 ? kept : dropped;
    parser->generation = [&](ScriptedParser&) {
      scope.session().streams.dcMIDL = std::make_unique<tidl::OutputFile>(out.string());
      scope.session().streams.dcMIDL->stream() << "text";
      scope.session().streams.dcMIDL->Close();
      c.fail();
    };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(tidl::CompileFile(c.file), c.result) << c.file;
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::exists(out), c.exists) << c.file;
    EXPECT_EQ(scope.session().streams.dcMIDL != nullptr, c.exists) << c.file;
    scope.session().streams.CloseAll();
  }
}

TEST(Session, NineNameSlots) {
  tidl::SessionScope scope;
  for (int i = 0; i < 10; ++i) tidl::setGStr("F" + std::to_string(i) + ".java");
  EXPECT_STREQ(scope.session().gStr(0), "F0.java");
  EXPECT_STREQ(scope.session().gStr(8), "F8.java");
  EXPECT_EQ(scope.session().gStr(9), nullptr);
  tidl::clearGStrs();
  for (int i = 0; i < 9; ++i) EXPECT_EQ(scope.session().gStr(i), nullptr);
  tidl::setGStr("again");
  EXPECT_STREQ(scope.session().gStr(0), "again");
}

}  // namespace
