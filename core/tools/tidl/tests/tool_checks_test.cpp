// Small definition files a user writes, one per fault met on an ordinary
// file, each run through the generators it names with its output checked by
// the real tool: g++ -fsyntax-only against core/include and the toolkit's
// stand-ins, javac, omniidl and widl; the regenerated definition read back
// and written again; the failures that must name their place. And a
// two-module project whose makefiles run under make with tidl on the PATH.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "driver/session.h"
#include "extension_run.h"
#include "parse/oml_parser.h"
#include "program_run.h"

namespace {

using namespace tidltest;

// The shell functions the cases' scripts use, in the case's directory:
//   cxx FILE...       g++ -fsyntax-only -Wall -Werror against core/include,
//                     the extension and bridge stand-ins and the directory
//   java DIR...       javac over the .java files under DIR with the Java
//                     stand-ins (a class of com.tavoware they hold is
//                     theirs)
//   corba FILE...     omniidl reads each CORBA IDL file
//   midl FILE         widl reads the MIDL file after the COM base types
//   fails TEXT ARGS   tidl ARGS ends with status 1 and prints TEXT
//   same DIR DIR      the two trees hold the same files with the same texts
std::string Prelude() {
  const std::string tidlDir = SourceDir().string() + "/core/tools/tidl";
  return "set -e\n"
         "TIDL='" TIDL_PROGRAM "'\n"
         "STANDIN='" + tidlDir + "/tests/standin'\n"
         "INC='" + SourceDir().string() + "/core/include'\n"
         "cxx() { for f in \"$@\"; do g++ -std=c++17 -fsyntax-only -Wall -Werror -Wno-conversion-null -Wno-format "
         "-I\"$INC\" -I\"$STANDIN/ext\" -I\"$STANDIN/jvm\" -I. \"$f\"; done; }\n"
         "java() { mkdir -p classes; javac -nowarn -d classes $(find \"$STANDIN/java\" \"$STANDIN/java_ext\" -name '*.java') "
         "$(for f in $(find \"$@\" -name '*.java'); do grep -q '^package com.tavoware;' \"$f\" && "
         "[ -n \"$(find \"$STANDIN/java\" \"$STANDIN/java_ext\" -path \"*/com/tavoware/${f##*/}\")\" ] || echo \"$f\"; done); }\n"
         "corba() { [ -f corba_types.idl ] || printf '#ifndef _corba_types_idl\\n#define _corba_types_idl\\n#endif\\n' > "
         "corba_types.idl; for f in \"$@\"; do omniidl -bdump -I. \"$f\" > /dev/null; done; }\n"
         "midl() { { printf 'typedef long HRESULT;\\ntypedef unsigned long ULONG;\\n'; cat \"$1\"; } > widl_input.idl; "
         "x86_64-w64-mingw32-widl -h -o widl_output.h widl_input.idl; }\n"
         "fails() { text=$1; shift; set +e; out=$(\"$TIDL\" \"$@\" 2>&1); status=$?; set -e; echo \"$out\"; "
         "[ $status -eq 1 ] || { echo \"status $status, not 1\"; return 1; }; "
         "case \"$out\" in *\"$text\"*) ;; *) echo \"no: $text\"; return 1;; esac; }\n"
         "same() { diff -r \"$1\" \"$2\"; }\n";
}

struct Case {
  const char* what;
  // Keyed by the path relative to the case's directory, which may hold subdirectories, as
  // refs/_corba_CatRef.java does.
  std::map<std::string, std::string> files;
  // The status of the last command is the script's, so a closing test such as [ ! -f IX.h ]
  // decides the case too.
  std::string script;
};

// Cases write this as base.idl and import it, so that IGXObject and IGXModule are names of another
// file than the one generated from. The two uuids differ in one digit, as each interface needs its
// own.
const char* const kComBase =
    "[object, uuid(CE3416C0-3078-11D1-AB56-0060082DACBE)] interface IGXObject { };\n"
    "[object, uuid(CE3416C1-3078-11D1-AB56-0060082DACBE)] interface IGXModule : IGXObject { };\n";

// This text is put in front of a case's own modules in the same file instead of being imported.
// The module sys is closed at its end, so what follows stands at the outer level; the case with a
// global decoration puts that before it.
const char* const kJavaBase =
    "[package(com.tavoware)] module sys { interface IUnknown { ULONG Release(); };\n"
    "  interface IGXObject : IUnknown { }; interface IGXModule : IGXObject { }; };\n";

// The -gkd cases look for a fixed point: the definition tidl writes is read back and written
// again, and same demands equal trees. Each pass runs in a directory of its own because the output
// keeps its name, such as Zoo.idl, and would otherwise land on its input. The first case also
// needs -I.. in the second pass, since the regenerated Orders.idl still names base.idl, which lies
// beside a.idl.
TEST(ToolChecks, EveryCasePassesItsChecker) {
  const std::vector<Case> cases = {
      {"-gkd: an entry of an interface from an imported file reads back (import_file quoted)",
       {{"base.idl", kComBase},
        {"a.idl", "import \"base.idl\";\nmodule Orders {\n"
                  "  [object, uuid(11111111-0000-0000-0000-000000000001)] interface IOrder : IGXObject { HRESULT Put([in] long n); };\n"
                  "  [uuid(22222222-0000-0000-0000-000000000001)] coclass Ord { interface IGXModule; interface IOrder; };\n};\n"}},
       "mkdir p1 p2\n"
       "(cd p1 && \"$TIDL\" -Q -si -gkd ../a.idl)\n"
       "grep -q 'import_file(\"base.idl\")' p1/Orders.idl\n"
       "(cd p2 && \"$TIDL\" -Q -si -I.. -I../p1 -gkd ../p1/Orders.idl)\n"
       "same p1 p2\n"},
      {"-gkd twice gives one text: a bounded sequence, attributes, a coclass listing them",
       {{"a.idl", "interface IGXObject { };\nmodule Zoo {\n  typedef sequence<long, 10> Ids;\n  typedef sequence<long> Open;\n"
                  "  interface IAnimal : IGXObject { attribute long Legs; readonly attribute BOOL Tame;\n"
                  "    HRESULT Feed([in] Ids ids, [in] Open more); };\n"
                  "  [uuid(22222222-0000-0000-0000-000000000002)] coclass Cat { interface IAnimal; };\n};\n"}},
       "mkdir p1 p2 p3\n"
       "(cd p1 && \"$TIDL\" -Q -gkd ../a.idl)\n"
       "(cd p2 && \"$TIDL\" -Q -I../p1 -gkd ../p1/Zoo.idl)\n"
       "(cd p3 && \"$TIDL\" -Q -I../p2 -gkd ../p2/Zoo.idl)\n"
       "grep -q 'typedef sequence<long, 10> Ids;' p1/Zoo.idl\n"
       "same p1 p2\nsame p2 p3\n"},
      {"-gmd: a sequence typedef is a line widl reads",
       {{"a.idl", "[object, uuid(11111111-0000-0000-0000-000000000003)] interface IGXObject { };\n"
                  "typedef sequence<long, 10> Ids;\ntypedef sequence<IGXObject*> Objects;\n"
                  "[object, uuid(11111111-0000-0000-0000-000000000004)] interface IList : IGXObject {\n"
                  "  HRESULT Take([in] Ids ids, [in] Objects objects); };\n"}},
       "\"$TIDL\" -Q -gmd a.idl\nmidl ms.a.idl\n"},
      {"-gci: scalar typedefs of struct members and parameters, ahead of what uses them",
       {{"a.idl", "interface IGXObject { };\nmodule Shop {\n  typedef long Qty;\n  typedef Qty Count;\n  enum Kind { Small, Large };\n"
                  "  struct Item { Qty q; Count c; Kind k; };\n  struct Order { Item first; Count items; };\n"
                  "  [object, uuid(11111111-0000-0000-0000-000000000005)] interface IStore : IGXObject {\n"
                  "    HRESULT Add([in] Item* it, [in] Qty n, [in] Order* o); };\n};\n"}},
       "\"$TIDL\" -Q -gci a.idl\ncorba corba_*.idl\n"},
      {"-gji -gjx -gjd -gjs: the classes of an interface with attributes compile",
       {{"a.idl", std::string("global [extension_language(java_code)]\n") + kJavaBase +
                      "[package(zoo.app)] module Zoo {\n"
                      "  [object, uuid(11111111-0000-0000-0000-000000000006)] interface IAnimal : IGXObject {\n"
                      "    attribute long Legs; readonly attribute BOOL Tame; writeonly attribute long Food;\n"
                      "    HRESULT Feed([in] long n); void Clear(); };\n"
                      "  [uuid(22222222-0000-0000-0000-000000000006), wrapper_uuid(33333333-0000-0000-0000-000000000006)]\n"
                      "  coclass ZooModule { interface IGXModule; interface IAnimal; };\n"
                      "  [uuid(22222222-0000-0000-0000-000000000007)] coclass Cat { interface IAnimal; };\n};\n"},
        {"refs/_corba_CatRef.java",
         "package com.tavoware.orb.orbix;\npublic interface _corba_CatRef { int Feed(int n); void Clear();\n"
         "  int getLegs(); void setLegs(int Legs); boolean getTame(); void setFood(int Food); int Release(); }\n"},
        {"refs/_corba_ZooModuleRef.java", "package com.tavoware.orb.orbix;\npublic interface _corba_ZooModuleRef extends _corba_CatRef {}\n"}},
       "mkdir gen\n(cd gen && \"$TIDL\" -Q -gji -gjx -gjd ../a.idl)\nmkdir user\n(cd user && \"$TIDL\" -Q -gjs ../a.idl)\n"
       "grep -q 'getLegs' gen/orbix_proxy_Cat.java\njava gen user refs\n"},
      {"-gcw -gcs: void methods are called without a result and return nothing",
       {{"base.idl", ReadFile(ExtensionData() / "base.idl")},
        {"a.idl", "import \"base.idl\";\nmodule Zoo {\n"
                  "  [object, uuid(11111111-0000-0000-0000-000000000008)] interface IAnimal : IGXObject {\n"
                  "    void Clear(); HRESULT Feed([in] long n); };\n"
                  "  [uuid(22222222-0000-0000-0000-000000000008), wrapper_uuid(33333333-0000-0000-0000-000000000008)]\n"
                  "  coclass ZooModule { interface IGXModule; interface IAnimal; };\n"
                  "  [uuid(22222222-0000-0000-0000-000000000009)] coclass Cage { interface IAnimal; };\n};\n"}},
       "\"$TIDL\" -Q -gih base.idl\n\"$TIDL\" -Q -si -gih -gcw -gcs a.idl\ncxx _ZooModule.cpp _Cage.cpp ZooModule.cpp Cage.cpp\n"},
      {"-gjw: the native bridge of a struct parameter compiles from the run's own output",
       {{"a.idl", std::string(kJavaBase) + "[package(zoo.app)] module Zoo {\n  struct Point { long x; long y; };\n"
                                            "  [object, uuid(11111111-0000-0000-0000-00000000000A)] interface IMap : IGXObject {\n"
                                            "    HRESULT Put([in] Point* p); HRESULT Count([out] long* n); };\n"
                                            "  [uuid(22222222-0000-0000-0000-00000000000A)] coclass Atlas { interface IMap; };\n};\n"},
        // What javah writes for the wrapper class.
        {"Atlas.h", "#pragma once\nstruct Hzoo_app_Atlas : HObject {};\n"}},
       "\"$TIDL\" -Q -gih -gmh -gjw a.idl\n[ -f Point.h ]\ncxx native_Atlas.cpp\n"},
      {"-gxp alone: the project file holds the definitions and reads back",
       {{"a.idl", "interface IGXObject { };\nmodule Orders { interface IOrder : IGXObject { HRESULT Put([in] long n); };\n"
                  "  [uuid(22222222-0000-0000-0000-00000000000B)] coclass Ord { interface IOrder; }; };\n"}},
       "\"$TIDL\" -Q -gxp a.idl\ngrep -q 'interface IOrder : IGXObject' tidlext.gxp\n\"$TIDL\" -Q tidlext.gxp\n"},
      {"reserved words of C++ and Java as method and parameter names are refused where they stand",
       {{"cpp.idl", "interface IGXObject { };\ninterface IX : IGXObject {\n  HRESULT delete([in] long n); };\n"},
        {"java.idl", "interface IGXObject { };\ninterface IY : IGXObject { HRESULT Put([in] long n,\n  [in] long super); };\n"},
        {"both.idl", "interface IGXObject { };\ninterface IZ : IGXObject { HRESULT Get([out] long* this); };\n"}},
       "fails 'cpp.idl (3): error: method delete of IX is a reserved word of C++' -gih -gji cpp.idl\n"
       "fails 'java.idl (3): error: parameter super of IY::Put is a reserved word of Java' -gih java.idl\n"
       "fails 'both.idl (2): error: parameter this of IZ::Get is a reserved word of C++ and Java' both.idl\n"
       "[ ! -f IX.h ] && [ ! -f IY.h ]\n"},
      {"a file that imports itself reads itself once",
       {{"self.idl", "import \"self.idl\";\ninterface IGXObject { };\ninterface ISelf : IGXObject { };\n"}},
       "\"$TIDL\" -Q -si -gih self.idl\ncxx ISelf.h\n"},
      {"a missing import is reported at its own line, without a warning",
       {{"miss.idl", "interface IGXObject { };\nimport \"missing.idl\";\ninterface IY : IGXObject { };\n"}},
       "fails 'miss.idl:2:' -si miss.idl\nout=$(\"$TIDL\" -si miss.idl 2>&1 || true)\n"
       "case \"$out\" in *'extra tokens'*) echo \"$out\"; exit 1;; esac\n"},
      {"failures name the file and line they are about",
       {{"name.idl", "interface IGXObject { };\nstruct \"a/b\" { long x; };\n"},
        {"open.idl", "global [gen_dir(@DIR@/afile/)]\ninterface IGXObject { };\n"},
        {"afile", "in the way of a directory\n"},
        {"base.idl", kComBase},
        {"gen.idl", "import \"base.idl\";\nmodule Orders { [uuid(22222222-0000-0000-0000-00000000000C)] coclass Ord { interface IGXObject; }; };\n"}},
       "fails 'name.idl (2): error: \"a/b\" cannot name an output file' -gci name.idl\n"
       "sed -i \"s|@DIR@|$PWD|\" open.idl\n"
       "fails 'open.idl (1): error: cannot open output file' -gkd open.idl\n"
       "fails 'gen.idl (1): error: option -gsm needs the decoration gen_dir' -si -gsm gen.idl\n"
       "fails 'cannot read input file none.idl' none.idl\n"},
      {"a coclass of com.tavoware extends its base where both are written; no_java_gen on a typedef keeps its enum out",
       {{"a.idl", "[package(com.tavoware)] module sys {\n  interface IUnknown { ULONG Release(); };\n"
                  "  interface IGXObject : IUnknown { };\n"
                  "  [object, uuid(11111111-0000-0000-0000-00000000000D)] interface IThing : IGXObject { HRESULT Put([in] long n); };\n"
                  "  [uuid(22222222-0000-0000-0000-00000000000D)] coclass GXBase { interface IThing; };\n"
                  "  [uuid(22222222-0000-0000-0000-00000000000E)] coclass GXThing : GXBase { interface IThing; };\n"
                  "  typedef [no_java_gen] enum { Red, Green } Color;\n  enum Kept { K1 };\n};\n"}},
       "mkdir gen\n(cd gen && \"$TIDL\" -Q -gjw -gji ../a.idl)\n[ ! -f gen/Color.java ] && [ -f gen/Kept.java ]\n"
       "grep -q 'package com.tavoware.types;' gen/Base.java\n"
       "grep -q 'extends com.tavoware.types.Base' gen/Thing.java\n"
       "grep -q 'com_tavoware_types_Thing_putnative' gen/native_Thing.cpp\n"
       "java gen\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case keeps leftovers of one from satisfying or spoiling the file
    // checks of the next.
    TempDir space;
    for (const auto& [name, text] : c.files) {
      // A name such as refs/_corba_CatRef.java needs its directory first; for a plain name this is
      // the case's directory itself, and an existing one is no error.
      fs::create_directories((space.path() / name).parent_path());
      space.Write(name, text);
    }
    space.Write("case.sh", Prelude() + c.script);
    // The && keeps the script from running in the wrong place if cd fails, and 2>&1 brings the
    // compilers' messages into run.out, which the check prints on failure.
    ProgramRun run = RunCommand("cd '" + space.path().string() + "' && bash case.sh 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
  }
}

// The project the makefiles describe, built by make with the toolkit's
// stand-in rules and tidl found on the PATH: the top-level makefile runs
// the idl tree (tidl over the unit's regenerated file, whose module entry
// names an interface of an imported file, then over each module's), which
// moves what tidl writes into the C++ and Java trees.
TEST(ToolChecks, TwoModuleProjectBuildsUnderMake) {
  TempDir space;
  space.Write("base.idl", kComBase);
  // gen_dir is the absolute out directory with its closing slash, so the build tree lands there,
  // away from shop.idl. Orders gives a package of its own and its files are expected under
  // java/shop/ext/Orders; Types gives none and takes shop.ext from the global decorations, so
  // IShared.java is expected straight under java/shop/ext. Orders also has a coclass listing
  // IGXModule from base.idl, which brings the imported interface into the build.
  space.Write("shop.idl",
              "global [extension_name(shop), gen_dir(" + space.path().string() +
                  "/out/), package(shop.ext), extension_language(cpp_code)]\n"
                  "import \"base.idl\";\n"
                  "[package(shop.ext.Orders)] module Orders {\n"
                  "  [object, uuid(11111111-0000-0000-0000-000000000011)] interface IOrder : IGXObject {\n"
                  "    HRESULT Put([in] long n); void Clear(); attribute long Total; };\n"
                  "  [uuid(22222222-0000-0000-0000-000000000011), wrapper_uuid(33333333-0000-0000-0000-000000000011)]\n"
                  "  coclass OrderModule { interface IGXModule; interface IOrder; };\n};\n"
                  "module Types {\n  const long Limit = 5;\n"
                  "  [object, uuid(11111111-0000-0000-0000-000000000012)] interface IShared : IGXObject {\n"
                  "    HRESULT Get([out] long* n); };\n};\n");
  // One run writes the makefiles and the regenerated definitions that make starts from; without
  // them the rest has nothing to work on, hence ASSERT.
  ProgramRun generate = RunTidl("-Q -si -gsm -gkd -gxr -gxm shop.idl", space.path());
  ASSERT_EQ(generate.status, 0) << generate.out;
  fs::create_directories(space.path() / "root/APPS");
  const fs::path tidl = fs::path(TIDL_PROGRAM).parent_path();
  // The directory of tidl comes first on the PATH, so this build is found ahead of an installed
  // one. Variables given on make's command line win over assignments in the makefiles.
  // PREPROC_FLAGS names the test's directory by its absolute path as well, because steps run at
  // different depths must find the same base.idl, and .. means another directory in each.
  ProgramRun make = RunCommand("cd '" + space.path().string() + "/out' && PATH='" + tidl.string() +
                               "':\"$PATH\" make -f makefile.sun GX_TETROOTDIR='" + (SourceDir() / "core/tools/tidl/tests/standin/tet").string() +
                               "' GX_ROOTDIR='" + space.path().string() + "/root' PREPROC_FLAGS='-I.. -I" + space.path().string() +
                               "' 2>&1");
  ASSERT_EQ(make.status, 0) << make.out;
  const fs::path out = space.path() / "out";
  // The list takes results from each stage: the idl targets and headers, the C++ tree, the Java
  // tree and shop.gxr. Each is looked for under out and then under the test's directory, since
  // root lies beside out and not in it.
  for (const char* made : {"idl/obj/shop_ext.trg", "idl/include/IShared.h", "idl/include/Types.h", "java/shop/ext/IShared.java",
                           "idl/Orders/obj/Orders.trg", "cpp/_Orders/_OrderModule.cpp", "cpp/gen.Orders/OrderModule.cpp",
                           "cpp/Orders/makefile.sun", "cpp/accessor/access_Orders.cpp", "java/shop/ext/Orders/OrderModule.java",
                           "java/shop/ext/Orders/native_OrderModule.cpp", "root/APPS/shop.gxr"})
    EXPECT_TRUE(fs::exists(out / made) || fs::exists(space.path() / made)) << made << "\n" << make.out;
  // A second make finds everything made.
  ProgramRun again = RunCommand("cd '" + out.string() + "' && PATH='" + tidl.string() + "':\"$PATH\" make -f makefile.sun GX_TETROOTDIR='" +
                                (SourceDir() / "core/tools/tidl/tests/standin/tet").string() + "' GX_ROOTDIR='" + space.path().string() +
                                "/root' PREPROC_FLAGS='-I.. -I" + space.path().string() + "' 2>&1");
  EXPECT_EQ(again.status, 0) << again.out;
  // A status of 0 alone would not show this, as a full second build would end the same way. make
  // prints the commands it runs, so the missing text shows that the targets were up to date and
  // tidl was not started again.
  EXPECT_EQ(again.out.find("tidl -si"), std::string::npos) << again.out;
}

// The syntax phase reads the input of the last SetFile that succeeded:
// after a failed one, or after Reset, there is none, and that is the
// answer; the previous file's text is not read again.
TEST(ToolChecks, TheSyntaxPhaseWithoutAnInputSaysSo) {
  TempDir space;
  fs::path good = space.Write("good.idl", "interface IGXObject { };\n");
  struct Case {
    const char* what;
    bool reset;           // Reset after the good file
    const char* missing;  // a SetFile that fails after it, when given
  };
  const Case cases[] = {{"a failed SetFile", false, "missing.idl"}, {"Reset", true, nullptr}, {"both", true, "missing.idl"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The scope is opened inside the loop, so each case has a new session and parser, with no
    // error or text from the case before.
    tidl::SessionScope scope;
    auto* parser = new tidl::OMLParser;
    // The session owns the parser from here on; the plain pointer is kept to reach it as an
    // OMLParser and is valid while scope lives.
    scope.session().parser.reset(parser);
    ASSERT_TRUE(parser->SetFile(good.c_str()));
    // A successful read comes first, so that there is an earlier text which a stale input could
    // deliver again. ASSERT stops the test here, since the later checks mean nothing without it.
    ASSERT_TRUE(parser->SyntaxPhase());
    if (c.reset) parser->Reset();
    if (c.missing) {
      EXPECT_FALSE(parser->SetFile((space.path() / c.missing).c_str()));
    }
    // Capture starts after the failing SetFile, so a message of its own would not mix with the one
    // checked below.
    testing::internal::CaptureStdout();
    // Errors are thrown as a pointer to a token, so the expected type is C_YaccToken* and a catch
    // by reference would miss it.
    EXPECT_THROW(parser->SyntaxPhase(), tidl::C_YaccToken*);
    std::string printed = testing::internal::GetCapturedStdout();
    // The whole output is compared, not a part of it, so the message must come once and with
    // nothing else.
    EXPECT_EQ(printed, "error: no input file\n");
    EXPECT_EQ(parser->ErrorToken().GetErrorMessage().str(), "error: no input file\n");
  }
}

}  // namespace
