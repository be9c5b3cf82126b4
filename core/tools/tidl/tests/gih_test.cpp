// The C++ interface headers of -gih: the program's files compared with
// golden headers (tests/data/gih/expected; TIDL_UPDATE_GOLDEN=1 rewrites
// them), the headers compiled by g++, and the failures that must leave no
// file behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "compile_check.h"
#include "driver/session.h"
#include "gen/interface_header.h"
#include "golden.h"
#include "parse/oml_parser.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using namespace tidl;
using tidltest::CheckGoldenText;
using tidltest::ProgramRun;
using tidltest::ReadFile;
using tidltest::RunTidl;
using tidltest::TempDir;

fs::path Data(const std::string& name) {
  return fs::path(std::getenv("GX_SOURCE_DIR")) / "core/tools/tidl/tests/data/gih" / name;
}

// A directory holding the fixtures, where the program runs.
struct Workspace : TempDir {
  Workspace() {
    for (const auto& entry : fs::directory_iterator(Data("")))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), path() / entry.path().filename());
  }
  std::set<std::string> Headers() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(path()))
      if (entry.path().extension() == ".h") names.insert(entry.path().filename().string());
    return names;
  }
  // Anything but the fixtures and the headers: a temporary left behind.
  std::vector<std::string> Strays() const {
    std::vector<std::string> strays;
    for (const auto& entry : fs::directory_iterator(path())) {
      std::string name = entry.path().filename().string();
      if (name.find(".tmp-") != std::string::npos) strays.push_back(name);
    }
    return strays;
  }
};

const std::set<std::string> kAllHeaders = {"IEmpty.h", "IGXObject.h", "IShape.h", "ITet.h", "IUnknown.h"};

// Generates every fixture's headers into `space`.
void GenerateAll(Workspace& space) {
  ProgramRun base = RunTidl("-gih base.idl", space.path());
  ASSERT_EQ(base.status, 0) << base.out;
  EXPECT_EQ(base.out, "creating IUnknown.h\ncreating IGXObject.h\n");
  ProgramRun rest = RunTidl("-gih -si shapes.idl -TET tet.idl", space.path());
  ASSERT_EQ(rest.status, 0) << rest.out;
  EXPECT_EQ(rest.out, "creating IEmpty.h\ncreating IShape.h\ncreating ITet.h\n");
}

TEST(InterfaceHeader, HeadersMatchTheirGoldenText) {
  Workspace space;
  GenerateAll(space);
  EXPECT_EQ(space.Headers(), kAllHeaders);
  for (const std::string& name : space.Headers()) {
    SCOPED_TRACE(name);
    std::string text = ReadFile(space.path() / name);
    CheckGoldenText(text, Data("expected") / name);
  }
  EXPECT_TRUE(space.Strays().empty());

  // Quiet: no notice, the same files.
  Workspace quiet;
  ProgramRun run = RunTidl("-Q -gih -si shapes.idl", quiet.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(quiet.path() / "IShape.h"), ReadFile(space.path() / "IShape.h"));
}

// Every header compiles alone (with the declaration its no_cpp_gen type's
// own header would give), and a unit overriding every method of every
// struct compiles: the declarations are what an implementation needs.
TEST(InterfaceHeader, HeadersCompile) {
  Workspace space;
  GenerateAll(space);
  for (const std::string& name : space.Headers()) {
    SCOPED_TRACE(name);
    space.Write("check_" + name + ".cpp", "struct Hidden;\n#include \"" + name + "\"\n");
    EXPECT_EQ(tidltest::CompileCpp(space.path(), "check_" + name + ".cpp"), 0);
  }
  EXPECT_EQ(tidltest::CompileCpp(space.path(), "-Wno-unused-variable impl.cpp"), 0);
}

// Failures: a status of 1, the message, and no header written or replaced.
TEST(InterfaceHeader, FailuresLeaveNoFile) {
  struct Case {
    const char* what;
    std::string args;
    std::string printed;  // the start of the console
    std::function<void(Workspace&)> prepare;
    std::set<std::string> headers;  // the headers there afterwards
  };
  const std::vector<Case> cases = {
      {"a name that cannot name a file", "-gih badname.idl",
       "badname.idl (1): error: \"../up\" cannot name an output file: it must be a plain identifier\n", nullptr, {}},
      {"a directory in the way of a header", "-gih -si shapes.idl", "creating IEmpty.h\ncreating IShape.h\n"
                                                                     "shapes.idl (10): error: cannot open output file IEmpty.h\n",
       [](Workspace& space) { fs::create_directory(space.path() / "IEmpty.h"); }, {"IEmpty.h"}},
      {"a later interface fails: the earlier header keeps the old file", "-gih later_failure.idl",
       "creating IShape.h\nlater_failure.idl (4): error: \"bad/name\" cannot name an output file",
       [](Workspace& space) { space.Write("IShape.h", "old\n"); }, {"IShape.h"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Workspace space;
    if (c.prepare) c.prepare(space);
    ProgramRun run = RunTidl(c.args, space.path());
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(run.out.starts_with(c.printed)) << run.out;
    EXPECT_EQ(space.Headers(), c.headers);
    EXPECT_TRUE(space.Strays().empty());
    if (c.headers.count("IShape.h")) {
      EXPECT_EQ(ReadFile(space.path() / "IShape.h"), "old\n");
    }
  }
}

// A parameter without a name (only the model can hold one) is an internal
// error of the writer, and the header is not written.
TEST(InterfaceHeader, AnUnnamedParameterFailsTheHeader) {
  Workspace space;
  fs::path old = fs::current_path();
  fs::current_path(space.path());
  {
    SessionScope scope;
    auto* parser = new OMLParser;
    scope.session().parser.reset(parser);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(parser->SetFile("later_failure.idl"));
    try {
      parser->SyntaxPhase();
    } catch (...) {
    }
    C_Interface* shape = parser->GetUnit()->m_interfaces.GetNode(0);
    ASSERT_NE(shape, nullptr);
    C_ParameterList& list = *shape->m_methods.GetNode(0)->m_parameters;
    C_Symbol nameless(std::make_unique<C_ScalarTypeDecl>(Scalar_long), nullptr);
    auto* parameter = new C_Parameter(nameless);
    parameter->GetTypeDecl()->SetDecorations(std::make_unique<C_Decorations>());
    list.m_parameters.Append(parameter);
    bool failed = false;
    try {
      GenInterfaceHeader(*shape);
    } catch (C_YaccToken*) {
      failed = true;
    }
    std::string printed = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed);
    EXPECT_NE(printed.find("Internal compiler error"), std::string::npos) << printed;
    scope.session().DiscardOutputs();
  }
  fs::current_path(old);
  EXPECT_TRUE(space.Headers().empty());
  EXPECT_TRUE(space.Strays().empty());
}

}  // namespace
