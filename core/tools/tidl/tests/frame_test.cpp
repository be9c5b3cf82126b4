// The frames of the generated files, driven through the API: which unit and
// module files each switch and decoration opens, their names, directories
// and headers, the order in which elements write into them (a test writer
// stands in for the generators this build does not have), and failures that
// leave no file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "driver/session.h"
#include "gen/frame.h"
#include "gen/generation.h"
#include "generation_run.h"
#include "parse/oml_parser.h"

namespace {

using namespace tidl;
using namespace tidltest;

// The test writer: one line per interface into the MIDL file.
void WriteInterfaceLine(C_Interface& type) {
  // Writes through the current session's MIDL stream, so it may run only while that file is open.
  // Since each call adds one line, the order of lines in the expected text is the order in which
  // the interfaces were visited.
  Session::Current().streams.dcMIDL->stream() << "interface " << *type.GetName() << "\n";
}

// Ties the test writer to a scope: the destructor passes null for the same switch, also when the
// scope is left by an exception, so the registration is not left to the tests that follow.
struct MidlLines {
  MidlLines() { AddInterfaceWriter(&GlobalSwitches::genMIDL, WriteInterfaceLine); }
  ~MidlLines() { AddInterfaceWriter(&GlobalSwitches::genMIDL, nullptr); }
};

Outcome Generate(std::string text, const Switches& switches) {
  // Has to live until GenerateText returns, since the writer is called during generation.
  MidlLines lines;
  return GenerateText(std::move(text), switches);
}

// Held as a string so that the expected texts can be built with +. Not every file starts with it:
// the .gxr and .gxm texts below lack it, and in M.h it comes after the include guard.
const std::string H = kGeneratedHeader;
using S = GlobalSwitches;

TEST(Frame, FilesOpenedBySwitchesAndDecorations) {
  // `files` is the complete expected result, name to text, so an empty map means that nothing may
  // be written and an extra file fails the row.
  struct Case {
    const char* what;
    std::string text;
    std::vector<bool S::*> switches;
    std::map<std::string, std::string> files;
  };
  // @DIR@ stands for the directory of the run, which is why the expected names start at out/. The
  // trailing space separates the decoration from the text appended to it.
  const std::string unitDecorated = "global [extension_name(Foo), gen_dir(@DIR@/out/)] ";
  // The rows vary one input at a time. With extension_name(Foo) and gen_dir ending in out/, the
  // unit's interface file is out/idl/Foo_ext.idl and the registration file out/Foo.gxr; without
  // them the names fall back to ginterfaces.idl and extension.gxr. A module holding a coclass
  // moves from out/idl/M.idl to a directory of its own, out/idl/B/B.idl, and is no longer included
  // by the unit's file but includes it instead.
  const std::vector<Case> cases = {
      {"no switch: no file", "interface I { }; module M { interface J { }; };", {}, {}},
      {"MIDL and skeleton files take the input's base name",
       "interface I { }; module M { interface J { }; };",
       {&S::genMIDL, &S::genSkeleton},
       {{"ms.t.idl", H + "interface I\ninterface J\n"}, {"skel.t.cpp", H}}},
      {"interface-language file in gen_dir/idl under the extension name",
       unitDecorated + "module M { interface J { }; };",
       {&S::genTIDL},
       {{"out/idl/Foo_ext.idl", H + "global [extension_name(Foo)]\n\n\n\n#include \"M.idl\"\n"},
        {"out/idl/M.idl", H + "module M\n{\n\n\n}\n"}}},
      {"interface-language file without decorations",
       "package a.b; interface I { };",
       {&S::genTIDL},
       {{"ginterfaces.idl", H + "package a.b;\n\n\n"}}},
      {"registration and manifest files",
       unitDecorated + "interface I { };",
       {&S::genGxr, &S::genGxm},
       {{"out/Foo.gxr", ""}, {"out/Foo.gxm", "ProjMgrDescription=\n\nProjMgrGroup=all\nTreeNode=com.tavoware.files.TWMgrNode\n"}}},
      {"registration and manifest files without decorations",
       "interface I { };",
       {&S::genGxr, &S::genGxm},
       {{"extension.gxr", ""}, {"extension.gxm", "ProjMgrDescription=\n\nProjMgrGroup=all\nTreeNode=com.tavoware.files.TWMgrNode\n"}}},
      {"the Java constants class only for the system's package",
       "package com.tavoware; interface I { };",
       {&S::genJavaWrapper},
       {{"GXConstants.java", H + "package com.tavoware.types;\n\nfinal public class GXConstants\n{\n}\n"}}},
      {"no constants class for another package", "package com.tavoware.types; interface I { };", {&S::genJavaWrapper}, {}},
      {"module source and header",
       "module M { [uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] interface J { }; };",
       {&S::genModuleSource, &S::genModuleHeader},
       {{"M.cpp", H + "#include \"gxplat.h\"\n\n//\tForwards\n\n//\tDefinitions\n"
                        "#ifdef __cplusplus\nextern \"C\"\n#endif\n"
                        "const IID IID_J = { 0xCE3416C0,0x3078,0x11D1,{0xAB,0x56,0x00,0x60,0x08,0x2D,0xAC,0xBE} };\n"},
        {"M.h", "#ifndef _M_h\n#define _M_h\n\n" + H + "#include \"J.h\"\n#endif\n"}}},
      {"extension headers only for a module with a coclass",
       "module A { interface J { }; }; module B { [uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass C { interface J; }; };",
       {&S::genCppDLMBase, &S::genCppDLMStub},
       {{"_B.h", "#ifndef ___B_h\n#define ___B_h\n\n" + H +
                     "#include <stdio.h>\n#include <gxplat.h>\n#include <utilbase.h>\n#include <gxdlm.h>\n"
                     "#include <IGXObjectPoolManager.h>\n\n\n\n#endif\n"},
        {"B.h", "#ifndef _B_h\n#define _B_h\n\n" + H + "\n\n\n#endif\n"}}},
      {"a module with a coclass gets its own directory and the extension include",
       unitDecorated + "module B { [uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] coclass C { interface J; }; };",
       {&S::genTIDL},
       {{"out/idl/Foo_ext.idl", H + "global [extension_name(Foo)]\n\n\n\n"},
        {"out/idl/B/B.idl", H + "#include \"Foo_ext.idl\"\n\nmodule B\n{\n\n\n}\n"}}},
      {"a module marked no_gen opens nothing without -gkd", "[no_gen] module M { interface J { }; };", {&S::genModuleSource}, {}},
      {"a module marked no_gen is written under -gkd",
       "[no_gen] module M { interface J { }; };",
       {&S::genTIDL},
       {{"ginterfaces.idl", H + "\n\n#include \"M.idl\"\n"}, {"M.idl", H + "[no_gen]\nmodule M\n{\n\n\n}\n"}}},
      {"project mode: the project file named by the unit, nothing else at unit level",
       "global [project_file(@DIR@/ p.gxp)] interface I { }; module M { interface J { }; };",
       {&S::genGxp, &S::genGxr, &S::genGxm},
       {{"p.gxp", H + "global \n\nmodule M\n{\n\n\n}\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = Generate(c.text, c.switches);
    // EXPECT rather than ASSERT, so a failing row still shows its file differences and the
    // remaining rows run.
    EXPECT_FALSE(run.failed) << run.printed;
    EXPECT_EQ(run.files, c.files);
  }
}

TEST(Frame, ProjectModeWritesEveryModuleIntoTheProjectFile) {
  // Without project_file the project file is tidlext.gxp; extension_name appears in its text but
  // does not name it. The registration switch is on as well, yet no .gxr is expected.
  Outcome run = Generate("global [extension_name(Foo)] interface I { }; module M { interface J { }; };", {&S::genGxp, &S::genGxr});
  EXPECT_FALSE(run.failed) << run.printed;
  std::map<std::string, std::string> expected = {
      {"tidlext.gxp", H + "global [extension_name(Foo)]\n\nmodule M\n{\n\n\n}\n"}};
  EXPECT_EQ(run.files, expected);
}

TEST(Frame, FailuresLeaveNoFile) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<bool S::*> switches;
    // Part of the message that must occur somewhere in the output, not the whole of it.
    const char* printed;
  };
  // The first row quotes the module name so that it can hold a slash. The second relies on /proc,
  // where no directory can be created, not even by root. It also switches MIDL on, so nothing from
  // that switch may remain either once the .gxr fails to open.
  const std::vector<Case> cases = {
      {"a module name that cannot name a file", "module \"a/b\" { interface J { }; };", {&S::genModuleSource},
       "cannot name an output file"},
      {"an unwritable directory", "global [gen_dir(/proc/no/such/)] interface I { };", {&S::genMIDL, &S::genGxr},
       "error: cannot open output file /proc/no/such/extension.gxr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = Generate(c.text, c.switches);
    EXPECT_TRUE(run.failed);
    EXPECT_NE(run.printed.find(c.printed), std::string::npos) << run.printed;
    EXPECT_TRUE(run.files.empty());
  }
}

TEST(Frame, ImportsAndIncludes) {
  // Declared before the unit so that it is destroyed after it: the session exists for the unit's
  // whole life.
  SessionScope scope;
  C_TranslationUnit unit;
  std::ostringstream none;
  // Called directly on a hand-filled unit, without parsing. With no imports the result is one
  // empty line and no heading.
  GenImports(unit, none);
  EXPECT_EQ(none.str(), "\n");
  // One name for each treatment by GenIncludes: a.idl is taken as it is, b.idl.old is cut after
  // .idl, and c.txt is left out because it has no .idl. The list takes ownership of the strings.
  for (const char* name : {"a.idl", "b.idl.old", "c.txt"}) unit.m_imports.Append(std::make_unique<GXString>(name));
  std::ostringstream includes;
  GenIncludes(unit, includes);
  EXPECT_EQ(includes.str(), "// Headers for imported files\n#include \"a.idl\"\n#include \"b.idl\"\n\n");
  // m_imports still holds its three names here, but b.idl.old and c.txt do not appear in the
  // result: GenImports writes the top-level import, while GenIncludes above worked from m_imports
  // with this list still empty.
  unit.m_topLevelImports.Append(std::make_unique<GXString>("a.idl"));
  std::ostringstream imports;
  GenImports(unit, imports);
  EXPECT_EQ(imports.str(), "//\tImported files\nimport a.idl\n\n");
}

}  // namespace
