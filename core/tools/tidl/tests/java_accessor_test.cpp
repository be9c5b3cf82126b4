// The Java accessors of -gja: golden files of each kind of extension
// (Java, C++ with wrappers, a module class outside any module, a unit
// package apart from the module's), javac over each with the Java
// interfaces of the same run, and the errors that leave no file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "java_side.h"
#include "javac_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

const std::string& kBase = kServerInterfaces;
const std::string kUuids = "[uuid(11111111-2222-3333-4444-555555555555)] ";

struct Kind {
  const char* golden;
  std::string text;
};
const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      // The worked example: the key is "_" and the interface's Java name.
      {"accessor_java",
       "global [extension_name(Shop), extension_language(java_code), package(shop.orders)]\n" + kBase +
           "[package(shop.orders)] module Orders { interface IOrders : IGXObject { HRESULT Go(); };\n" + kUuids +
           "coclass OrderEntry { interface IGXModule; interface IOrders; }; };"},
      // A C++ extension passes over the service entries and those its Java
      // wrapper leaves out; the key is the interface's Java name.
      {"accessor_cpp",
       "global [extension_language(cpp_code), package(shop.orders)]\n" + kBase +
           "[package(shop.orders)] module Orders { interface IFirst : IGXObject { }; interface IOrders : IGXObject { };\n" +
           kUuids +
           "coclass OrderEntry { interface IGXModule; interface IGXObjectEvaluation; [no_java_wrapper_gen] "
           "interface IFirst; interface IOrders; }; };"},
      // Outside any module: named after its interface (com.tavoware's, which
      // the file imports).
      {"accessor_outside",
       "global [extension_language(java_code), package(shop)]\n" + kBase + "interface IThing : IGXObject { };\n" +
           kUuids + "coclass Thing { interface IGXModule; interface IThing; };"},
      // The unit's package on the file; the module's interface by its
      // qualified name.
      {"accessor_unit_package",
       "global [extension_language(java_code), package(shop)]\n" + kBase +
           "[package(shop.orders)] module Orders { interface IOrders : IGXObject { };\n" + kUuids +
           "coclass OrderEntry : GXBinderBase { interface IGXModule; interface IOrders; }; };\n"},
  };
  return kinds;
}

Outcome Accessors(const std::string& text, Switches more = {}) {
  Switches switches = {&S::genJavaAccessors, &S::quiet};
  switches.insert(switches.end(), more.begin(), more.end());
  return GenerateText(text, switches, {}, {}, true);
}

TEST(JavaAccessor, GoldenFilesByKind) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.golden);
    Outcome run = Accessors(kind.text);
    ASSERT_FALSE(run.failed) << run.printed;
    ASSERT_EQ(run.files.size(), 1u);
    CheckGolden(run.files, SideData() / "expected" / kind.golden);
  }
}

// javac takes each accessor with the Java interfaces of its definition
// and the runtime's stand-ins.
TEST(JavaAccessor, JavacCompilesEachKind) {
  for (const Kind& kind : Kinds()) {
    SCOPED_TRACE(kind.golden);
    Outcome run = Accessors(kind.text, {&S::genJavaInterface});
    ASSERT_FALSE(run.failed) << run.printed;
    ExpectJavacCompiles(run.files, {SourceDir() / "core/tools/tidl/tests/standin/java"});
  }
}

// Only a module class has an accessor; its notice unless -Q.
TEST(JavaAccessor, OnlyModuleClassesAndTheNotice) {
  Outcome none = Accessors("global [extension_language(java_code)]\n" + kBase + "interface IA : IGXObject { };\n" +
                           kUuids + "coclass A { interface IA; };");
  ASSERT_FALSE(none.failed) << none.printed;
  EXPECT_TRUE(none.files.empty());
  Outcome loud = GenerateText(Kinds()[0].text, {&S::genJavaAccessors}, {}, {}, true);
  EXPECT_EQ(loud.printed, "creating access_Orders.java\n");
}

TEST(JavaAccessor, ErrorsLeaveNoFile) {
  const std::string entries = "{ interface IGXModule; interface IA; }";
  auto unit = [&](const std::string& global, const std::string& coclass) {
    return "global [" + global + "]\n" + kBase + "module M { interface IA : IGXObject { };\n" + coclass + " }; ";
  };
  const std::string none = "error: -gja: module class C has no interface to hand out\n";
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"no extension_language", unit("extension_name(E)", kUuids + "coclass C " + entries + ";"), none},
      {"no decorations on the unit", kBase + "module M { interface IA : IGXObject { };\n" + kUuids + "coclass C " +
                                         entries + "; };",
       none},
      {"only service entries", unit("extension_language(java_code)", kUuids + "coclass C { interface IGXModule; "
                                                                                "interface IGXObjectEvaluation; };"),
       none},
      {"a C++ extension whose entries are all kept out of Java",
       unit("extension_language(cpp_code)", kUuids + "coclass C { interface IGXModule; [no_java_wrapper_gen] interface IA; };"),
       none},
      {"a C++ extension whose class is kept out of Java",
       unit("extension_language(cpp_code)",
            "[uuid(11111111-2222-3333-4444-555555555555), no_java_wrapper_gen] coclass C " + entries + ";"),
       none},
      {"a package part that is no identifier", unit("extension_language(java_code), package(shop.\"a;b\")",
                                                    kUuids + "coclass C " + entries + ";"),
       "error: \"a;b\" cannot name an output file: it must be a plain identifier\n"},
      {"two module classes of one module",
       unit("extension_language(java_code)",
            kUuids + "coclass C " + entries + "; [uuid(11111111-2222-3333-4444-555555555556)] coclass D " + entries + ";"),
       "access_M.java would be written a second time; dir/t.idl (5) wrote it first\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectFailedLeavingNothing(Accessors(c.text), c.printed);
  }
}

}  // namespace
