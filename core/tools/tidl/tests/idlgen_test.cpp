// The skeleton (-gss), MIDL (-gmd) and CORBA IDL (-gci) writers through the
// program: golden files per fixture and switch, omniidl over every CORBA
// file, widl over a MIDL file, and the failures that leave no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "generation_run.h"
#include "program_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

fs::path Data(const std::string& name) {
  return fs::path(std::getenv("GX_SOURCE_DIR")) / "core/tools/tidl/tests/data" / name;
}

// Every file of `dir` but the fixture, name -> text.
std::map<std::string, std::string> Written(const fs::path& dir, const std::string& fixture) {
  std::map<std::string, std::string> files = Files(dir);
  files.erase(fixture);
  return files;
}

// Runs `switches` over a copy of the fixture in a fresh directory.
std::map<std::string, std::string> RunFixture(const std::string& fixture, const std::string& switches, TempDir& space) {
  fs::copy_file(Data("idlgen") / fixture, space.path() / fixture);
  ProgramRun run = RunTidl("-Q " + switches + " " + fixture, space.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");  // -Q: no notices
  return Written(space.path(), fixture);
}

// Each fixture under each switch against expected/<fixture>/<switch>/
// (TIDL_UPDATE_GOLDEN=1 rewrites them).
TEST(IdlGen, GoldenFiles) {
  const struct {
    const char* fixture;
    const char* option;
  } cases[] = {
      {"members.idl", "gss"}, {"members.idl", "gmd"}, {"members.idl", "gci"},
      {"coclasses.idl", "gss"}, {"coclasses.idl", "gmd"}, {"coclasses.idl", "gci"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.fixture) + " -" + c.option);
    TempDir space;
    std::map<std::string, std::string> files = RunFixture(c.fixture, std::string("-TET -") + c.option, space);
    fs::path expected = Data("idlgen/expected") / fs::path(c.fixture).stem() / c.option;
    CheckGolden(files, expected);
  }
}

// Without -Q each file is announced; the files are the same.
TEST(IdlGen, NoticesNameEveryFile) {
  TempDir quiet, loud;
  std::map<std::string, std::string> files = RunFixture("coclasses.idl", "-gci -gmd -gss", quiet);
  fs::copy_file(Data("idlgen/coclasses.idl"), loud.path() / "coclasses.idl");
  ProgramRun run = RunTidl("-gci -gmd -gss coclasses.idl", loud.path());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(Written(loud.path(), "coclasses.idl"), files);
  std::string notices;
  for (const auto& entry : files) notices += "creating " + entry.first + "\n";
  std::string sorted;
  std::map<std::string, int> lines;
  size_t from = 0;
  for (size_t at; (at = run.out.find('\n', from)) != std::string::npos; from = at + 1) ++lines[run.out.substr(from, at - from + 1)];
  for (const auto& [line, count] : lines) {
    EXPECT_EQ(count, 1) << line;
    sorted += line;
  }
  EXPECT_EQ(sorted, notices);
}

// omniidl reads every CORBA file, with the stand-in of the platform's
// CORBA names on its include path.
TEST(IdlGen, OmniidlReadsEveryCorbaFile) {
  for (const char* fixture : {"members.idl", "coclasses.idl"}) {
    TempDir space;
    std::map<std::string, std::string> files = RunFixture(fixture, "-gci", space);
    ASSERT_FALSE(files.empty());
    for (const auto& entry : files) {
      SCOPED_TRACE(entry.first);
      std::string command = "cd '" + space.path().string() + "' && omniidl -I'" + Data("forms").string() + "' -I. " +
                            entry.first + " > omniidl.out 2>&1";
      EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(space.path() / "omniidl.out");
      fs::remove(space.path() / "omniidl.out");
    }
  }
}

// widl reads the MIDL file of a fixture of COM decorations, methods and
// enums, after a prelude of the COM base types.
TEST(IdlGen, WidlReadsTheMidlFile) {
  const char* widl = "x86_64-w64-mingw32-widl";
  if (std::system((std::string("command -v ") + widl + " > /dev/null").c_str()) != 0)
    GTEST_SKIP() << widl << " is not installed (scripts/deps installs mingw-w64-tools)";
  TempDir space;
  std::map<std::string, std::string> files = RunFixture("com.idl", "-gmd", space);
  ASSERT_EQ(files.count("ms.com.idl"), 1u);
  space.Write("check.idl",
              "typedef long HRESULT;\ntypedef unsigned long ULONG;\ntypedef unsigned long DWORD;\n"
              "typedef char* LPSTR;\ntypedef struct _GUID { unsigned long Data1; unsigned short Data2;\n"
              "  unsigned short Data3; unsigned char Data4[8]; } GUID;\ntypedef GUID* REFIID;\n" +
                  files["ms.com.idl"]);
  std::string command = "cd '" + space.path().string() + "' && " + widl + " -h -o check.h check.idl > widl.out 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(space.path() / "widl.out");
}

// Each failure: its message, status 1 (a failed run) and no file.
TEST(IdlGen, FailuresLeaveNoFile) {
  struct Case {
    const char* what;
    std::string text;
    Switches switches;
    std::string printed;  // the end of the console
  };
  const std::string twoPoints = "module A { struct Point { long x; }; };\nmodule B { struct Point { long y; }; };";
  const std::vector<Case> cases = {
      {"two elements of one CORBA name", twoPoints, {&S::genCorbaIDL},
       "dir/t.idl (2): error: corba_Point.idl would be written a second time; dir/t.idl (1) wrote it first\n"},
      {"two interfaces of one name and their headers", "module A { interface I { }; };\nmodule B { interface I { }; };",
       {&S::genInterfaceHeader}, "dir/t.idl (2): error: I.h would be written a second time; dir/t.idl (1) wrote it first\n"},
      {"the module header and the extension header of a module with a coclass",
       "interface IGXObject { };\nmodule M { interface I { };\n [uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass C { "
       "interface I; }; };",
       {&S::genModuleHeader, &S::genCppDLMStub},
       "dir/t.idl (2): error: M.h would be written a second time; dir/t.idl (2) wrote it first\n"},
      {"-gmd in project mode", "interface I { };", {&S::genMIDL, &S::genGxp},
       "error: option -gmd cannot be used with -gxp\n"},
      {"-gss in project mode", "interface I { };", {&S::genSkeleton, &S::genGxp},
       "error: option -gss cannot be used with -gxp\n"},
      {"a name that cannot name a file", "struct \"a/b\" { long x; };", {&S::genCorbaIDL},
       "error: \"a/b\" cannot name an output file: it must be a plain identifier\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = GenerateText(c.text, c.switches, {}, {}, true);
    EXPECT_TRUE(run.failed);
    EXPECT_TRUE(run.printed.ends_with(c.printed)) << run.printed;
    EXPECT_TRUE(run.files.empty());
  }
}

// A CORBA file that cannot be put in place fails the input file (status 1)
// and leaves every file as it was; the claims of a failed file are
// released, so the next input file of the run writes the same names, and
// only a second file of a run that succeeded is refused.
TEST(IdlGen, AFailedFileReleasesItsClaims) {
  TempDir space;
  space.Write("a.idl", "struct Point { long x; };\ninterface IShape { };\n");
  space.Write("corba_Point.idl", "older\n");
  fs::create_directory(space.path() / "corba_IShape.idl");  // in the way of the interface's file
  ProgramRun run = RunTidl("-Q -gci a.idl", space.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "a.idl (2): error: cannot open output file corba_IShape.idl\n");
  EXPECT_EQ(ReadFile(space.path() / "corba_Point.idl"), "older\n");
  fs::remove(space.path() / "corba_IShape.idl");

  space.Write("bad.idl", "struct Point { long x; };\nstruct \"a/b\" { long y; };\n");
  space.Write("good.idl", "struct Point { long good; };\n");
  run = RunTidl("-Q -gci bad.idl good.idl", space.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "bad.idl (2): error: \"a/b\" cannot name an output file: it must be a plain identifier\n");
  EXPECT_NE(ReadFile(space.path() / "corba_Point.idl").find("long good;"), std::string::npos);

  fs::copy_file(space.path() / "good.idl", space.path() / "again.idl");
  run = RunTidl("-Q -gci good.idl again.idl", space.path());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "again.idl (1): error: corba_Point.idl would be written a second time; good.idl (1) wrote it first\n");
}

}  // namespace
