// The module files of -gmh and -gms: golden files from the program, g++
// over them and the -gih headers of the same fixture, failures that leave
// no module file, the coclass steps in their order, and one header for a
// module merged from two units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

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
fs::path StandIn() { return fs::path(std::getenv("GX_SOURCE_DIR")) / "core/tools/tidl/tests/standin"; }

int Compile(const fs::path& dir, const std::string& file) {
  std::string command = "cd '" + dir.string() + "' && g++ -std=c++17 -fsyntax-only -Wall -Werror -I'" +
                        StandIn().string() + "' -I. " + file + " 2>&1";
  return std::system(command.c_str());
}

TEST(ModuleFiles, GoldenFilesThatCompile) {
  TempDir space;
  for (const char* name : {"base.idl", "shapes.idl"}) fs::copy_file(Data(name), space.path() / name);
  ProgramRun base = RunTidl("-Q -gih base.idl", space.path());
  ASSERT_EQ(base.status, 0) << base.out;
  ProgramRun run = RunTidl("-gih -gmh -gms -si shapes.idl", space.path());
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "creating Shapes.cpp\ncreating Shapes.h\ncreating IShape.h\ncreating IPainter.h\n");
  for (const char* name : {"Shapes.h", "Shapes.cpp"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadFile(space.path() / name), ReadFile(Data("expected") / name));
  }
  space.Write("use.cpp", "#include \"gxplat.h\"\n#include \"Shapes.h\"\nShape s;\nColor k = Blue;\nSpot at = {1, 2};\nlong limit = Limit + Offset;\nLPCSTR title = Title;\n");
  EXPECT_EQ(Compile(space.path(), "Shapes.cpp"), 0);
  EXPECT_EQ(Compile(space.path(), "use.cpp"), 0);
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
  EXPECT_NE(run.out.find("Internal compiler error"), std::string::npos) << run.out;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(space.path())) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"M.h", "bad.idl"}));
  EXPECT_EQ(ReadFile(space.path() / "M.h"), "older\n");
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
  const Switches all = {&S::genModuleSource, &S::genModuleHeader, &S::genCorbaIDL,      &S::genMIDL,
                        &S::genOrbixCppGlue, &S::genOrbixCppProxy, &S::genOrbixJavaProxy, &S::genJavaWrapper,
                        &S::genCppDLMStub,   &S::genCppDLMBase,   &S::genCppAccessors,  &S::genJavaAccessors,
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
  const std::vector<int> every = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  const std::vector<Case> cases = {
      {"every switch: every step in order", "[uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass Painter", all, every},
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
    std::string text = std::string("module M { [uuid(11111111-2222-3333-4444-555555555555)] interface IA { };\n") +
                       c.coclass + " { interface IGXPoolObject; interface IA; interface IGXCreateIntrospection; "
                       "interface IB; }; };";
    Outcome run = GenerateText(text, c.switches, [] { SetClassStepWriter(Record); });
    SetClassStepWriter(nullptr);
    EXPECT_FALSE(run.failed) << run.printed;
    EXPECT_EQ(g_steps, c.steps);
    if (!c.steps.empty()) EXPECT_EQ(g_entries, "IA IB IGXPoolObject IGXCreateIntrospection ");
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
