// The module files of -gmh and -gms: golden files from the program, g++
// over them and the -gih headers of the same fixture, failures that leave
// no module file, the coclass steps in their order, and one header for a
// module merged from two units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "compile_check.h"
#include "elements/coclass.h"
#include "gen/coclass_generation.h"
#include "generation_run.h"
#include "program_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

fs::path Data(const std::string& name) {
  return fs::path(std::getenv("GX_SOURCE_DIR")) / "core/tools/tidl/tests/data/module" / name;
}
int Compile(const fs::path& dir, const std::string& file) { return CompileCpp(dir, file); }

// Each fixture's module files and interface headers against their golden
// text (TIDL_UPDATE_GOLDEN=1 rewrites them); each header compiles alone,
// the module source compiles, and a user of the module header compiles (a
// program linked with the module source where the fixture has one).
TEST(ModuleFiles, GoldenFilesThatCompile) {
  struct Fixture {
    const char* idl;
    std::vector<std::string> golden;
    std::string user;      // a unit using the module header
    const char* program;   // a program to link with the module source and run, or null
  };
  const Fixture fixtures[] = {
      {"shapes.idl",
       {"Shapes.h", "Shapes.cpp"},
       "#include \"Shapes.h\"\nShape s;\nColor k = Blue;\nSpot at = {1, 2};\nlong limit = Limit + Offset;\n"
       "LPCSTR title = Title;\n",
       nullptr},
      {"kinds.idl", {"Kinds.h", "Kinds.cpp", "IKinds.h"}, "", "kinds_user.cpp"},
  };
  for (const Fixture& f : fixtures) {
    SCOPED_TRACE(f.idl);
    TempDir space;
    for (const char* name : {"base.idl", f.idl}) fs::copy_file(Data(name), space.path() / name);
    ProgramRun base = RunTidl("-Q -gih base.idl", space.path());
    ASSERT_EQ(base.status, 0) << base.out;
    ProgramRun run = RunTidl(std::string("-Q -gih -gmh -gms -si ") + f.idl, space.path());
    ASSERT_EQ(run.status, 0) << run.out;
    for (const std::string& name : f.golden) {
      SCOPED_TRACE(name);
      std::string text = ReadFile(space.path() / name);
      CheckGoldenText(text, Data("expected") / name);
    }
    for (const auto& entry : fs::directory_iterator(space.path())) {
      std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".h") continue;
      SCOPED_TRACE(name);
      space.Write("alone_" + name + ".cpp", "#include \"" + name + "\"\n");
      EXPECT_EQ(Compile(space.path(), "alone_" + name + ".cpp"), 0);
    }
    std::string source = fs::path(f.golden[1]).string();
    EXPECT_EQ(Compile(space.path(), source), 0);
    if (!f.user.empty()) {
      space.Write("use.cpp", f.user);
      EXPECT_EQ(Compile(space.path(), "use.cpp"), 0);
    }
    if (f.program) {
      fs::copy_file(Data(f.program), space.path() / f.program);
      ASSERT_EQ(CompileCpp(space.path(), std::string(f.program) + " " + source, "-o user"), 0);
      EXPECT_EQ(std::system(("cd '" + space.path().string() + "' && ./user").c_str()), 0);
    }
  }
}

TEST(ModuleFiles, AFailureLeavesNoModuleFile) {
  TempDir space;
  // The second interface has no uuid: its IID cannot be defined.
  space.Write("bad.idl",
              "module M { struct P { long x; };\n"
              " [uuid(11111111-2222-3333-4444-555555555555)] interface IA { };\n interface IB { }; };\n");
  space.Write("M.h", "older\n");
  ProgramRun run = RunTidl("-Q -gmh -gms bad.idl", space.path());
  EXPECT_EQ(run.status, 1) << run.out;
  EXPECT_EQ(run.out, "bad.idl (3): error: interface IB has no uuid, so its IID cannot be defined in the module source\n");
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(space.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"M.h", "bad.idl"}));
  EXPECT_EQ(ReadFile(space.path() / "M.h"), "older\n");
}

// What a type's decorations keep out of the module files is decided per
// type: it writes all its C++ text or none.
// A struct or an enum without a name cannot be defined in the module files.
TEST(ModuleFiles, AnUnnamedTypeIsAnErrorThere) {
  for (const char* body : {"struct { long x; };", "enum { A, B };"}) {
    SCOPED_TRACE(body);
    Outcome run = GenerateText(std::string("module M {\n  ") + body + "\n};", {&S::genModuleHeader, &S::genModuleSource});
    EXPECT_TRUE(run.failed);
    std::string kind = body[0] == 's' ? "struct" : "enum";
    EXPECT_EQ(run.printed, "creating M.cpp\ncreating M.h\ndir/t.idl (2): error: a " + kind +
                               " without a name cannot be written to the module files\n");
    EXPECT_TRUE(run.files.empty());
  }
}

TEST(ModuleFiles, DecorationsKeepTypesOut) {
  const std::string H = "//\n//\tThis file is generated by TIDL - do not edit\n//\n\n";
  const std::string header = "#ifndef _M_h\n#define _M_h\n\n" + H;
  const std::string source = H + "#include \"gxplat.h\"\n\n//\tForwards\n\n//\tDefinitions\n";
  struct Case {
    const char* what;
    const char* body;
    std::string h, cpp;
  };
  const Case cases[] = {
      {"no_cpp_gen: no definition; its typedef only in the header",
       "typedef [no_cpp_gen] struct Hidden { long h; } HiddenType;", "typedef struct  Hidden HiddenType;\n", ""},
      {"java_gen_only: nothing", "typedef [java_gen_only] long JavaCount; typedef [java_gen_only] struct J { long j; } JT;",
       "", ""},
      {"no_gen: nothing", "typedef [no_gen] struct N { long n; } NT;", "", ""},
      {"undecorated: both", "enum E { A }; typedef E Kind;",
       "#ifndef _E_ENUM\n#define _E_ENUM\nenum E\n{\n\tA = 0\n};\n#endif\ntypedef  E Kind;\n",
       "#ifndef _E_ENUM\n#define _E_ENUM\nenum E\n{\n\tA = 0\n};\n#endif\ntypedef  E Kind;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = GenerateText(std::string("module M { ") + c.body + " };", {&S::genModuleHeader, &S::genModuleSource});
    EXPECT_FALSE(run.failed) << run.printed;
    std::map<std::string, std::string> expected = {{"M.h", header + c.h + "#endif\n"}, {"M.cpp", source + c.cpp}};
    EXPECT_EQ(run.files, expected);
  }
}

// The coclass steps a run makes, with the entries' order at the first one.
std::vector<int> g_steps;
std::string g_entries;
void Record(C_Class& type, int step) {
  if (g_steps.empty() && type.m_interfaceSpecs)
    for (C_InterfaceSpec* spec : *type.m_interfaceSpecs) g_entries += spec->GetName()->str() + " ";
  g_steps.push_back(step);
}

TEST(ModuleFiles, CoclassStepsInTheirOrder) {
  // Every switch but -gcs: its module header is M.h, as the one of -gmh;
  // and but -gjw: its <N>.java is the path of the user class of -gjs.
  const Switches all = {&S::genModuleSource, &S::genModuleHeader, &S::genCorbaIDL,      &S::genMIDL,
                        &S::genOrbixCppGlue, &S::genOrbixCppProxy, &S::genOrbixJavaProxy,
                        &S::genCppDLMBase,   &S::genCppAccessors,  &S::genJavaAccessors,
                        &S::genTIDL,         &S::genGxr,          &S::genJavaDLMStub,   &S::genJavaDLMBase,
                        &S::genGxm};
  Switches allWithInterfaces = all;
  allWithInterfaces.push_back(&S::genJavaInterface);
  struct Case {
    const char* what;
    const char* coclass;  // name and decorations
    Switches switches;
    std::vector<int> steps;  // -1, 0: the class-id texts; 1 to 15 the generators
  };
  const std::vector<int> every = {-1, 0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15};
  const std::vector<Case> cases = {
      {"every switch: every step in order", "[uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass Painter", all, every},
      {"-gcs: its step", "[uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass Painter", {&S::genCppDLMStub}, {7}},
      {"-gjw: its step", "[uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass Painter", {&S::genJavaWrapper}, {6}},
      {"no switch: none", "[uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass Painter", {}, {}},
      {"one switch: its step", "[uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass Painter", {&S::genGxr}, {12}},
      {"a step needs its file: project mode opens no extension header",
       "[uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass Painter",
       {&S::genGxp, &S::genCppDLMStub, &S::genCppDLMBase, &S::genTIDL}, {11}},
      {"the root coclass ends before the wrapper without -gji", "[uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass GXCOM", all, {-1, 0, 1, 2, 3, 4, 5}},
      {"the root coclass with -gji runs every step", "[uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass GXCOM", allWithInterfaces, every},
      {"a coclass marked no_gen runs none", "[no_gen, uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass Painter", all, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_steps.clear();
    g_entries.clear();
    std::string text = std::string(
                           "interface IGXObject { }; interface IB { }; interface IGXPoolObject { };\n"
                           "interface IGXCreateIntrospection { };\n"
                           "[package(a.b)] module M { [uuid(11111111-2222-3333-4444-555555555555)] interface IA { };\n") +
                       c.coclass + " { interface IGXPoolObject; interface IA; interface IGXCreateIntrospection; "
                       "interface IB; }; };";
    Outcome run = GenerateText(text, c.switches, [] { SetClassStepWriter(Record); }, {}, true);
    SetClassStepWriter(nullptr);
    EXPECT_FALSE(run.failed) << run.printed;
    EXPECT_EQ(g_steps, c.steps);
    if (!c.steps.empty()) {
      EXPECT_EQ(g_entries, "IA IB IGXPoolObject IGXCreateIntrospection ");
    }
  }
}

TEST(ModuleFiles, AModuleOfTwoUnitsWritesOneHeader) {
  NameableDir dir;
  fs::path old = fs::current_path();
  fs::current_path(dir.path);
  {
    SessionScope scope;
    auto* parser = new FedParser;
    scope.session().parser.reset(parser);
    scope.session().switches->genModuleHeader = true;
    scope.session().switches->quiet = true;
    parser->Feed("module Shared { struct First { long a; }; };");
    ASSERT_TRUE(parser->SyntaxPhase());
    parser->Reset();
    parser->Feed("module Shared { struct Second { long b; }; }; module Fresh { struct Third { long c; }; };");
    ASSERT_TRUE(parser->SyntaxPhase());
    parser->GenerationPhase();
    scope.session().KeepOutputs();
  }
  fs::current_path(old);
  const std::string H = "//\n//\tThis file is generated by TIDL - do not edit\n//\n\n";
  std::map<std::string, std::string> expected = {
      {"Shared.h", "#ifndef _Shared_h\n#define _Shared_h\n\n" + H + "struct First\n{\n\tlong a;\n};\n#endif\n"},
      {"Fresh.h", "#ifndef _Fresh_h\n#define _Fresh_h\n\n" + H + "struct Third\n{\n\tlong c;\n};\n#endif\n"}};
  EXPECT_EQ(Files(dir.path), expected);
}

}  // namespace
