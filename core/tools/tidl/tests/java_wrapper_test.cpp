// The Java wrappers of -gjw (their native bridges: native_bridge_test): golden files of the fixtures,
// javac over every class against stand-ins of the runtime's Java classes
// and the fixtures' Java interfaces (so a missing or doubled method fails),
// the forms of the class and method texts, the repeat guards, and the
// errors that leave no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "javac_run.h"
#include "orbix_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

fs::path WrapperData() { return SourceDir() / "core/tools/tidl/tests/data/java_wrapper"; }

// The fixture's text with the system's interfaces in front of it (in place
// of its import line).
std::string Fixture(const std::string& name) {
  std::string text = ReadFile(WrapperData() / name);
  size_t import = text.find("import \"base.idl\";");
  if (import != std::string::npos) text.erase(import, std::string("import \"base.idl\";").size());
  return ReadFile(WrapperData() / "base.idl") + text;
}

// The Java files of a run (the native bridges are native_bridge_test's, the
// Java interfaces that -gji writes beside the classes java_interface_test's:
// the fixtures' hand-written interfaces stand for them here).
Outcome Wrap(const std::string& text, Switches more = {}) {
  Switches switches = {&S::genJavaWrapper, &S::genJavaInterface, &S::quiet};
  switches.insert(switches.end(), more.begin(), more.end());
  Outcome run = GenerateText(text, switches, {}, {}, true);
  std::erase_if(run.files, [](const auto& file) {
    return file.first.starts_with("native_") || file.second.find("\npublic interface ") != std::string::npos;
  });
  return run;
}

struct Golden {
  const char* fixture;
  const char* expected;
  Switches more;
};
const std::vector<Golden> kGoldens = {
    {"req.idl", "req", {}},
    {"tet.idl", "tet", {&S::tetMode}},
    {"plain.idl", "plain", {}},
};

TEST(JavaWrapper, GoldenFiles) {
  for (const Golden& g : kGoldens) {
    SCOPED_TRACE(g.fixture);
    Outcome run = Wrap(Fixture(g.fixture), g.more);
    ASSERT_FALSE(run.failed) << run.printed;
    CheckGolden(run.files, WrapperData() / "expected" / g.expected);
  }
}

// javac takes every class of the fixtures in the system's packages: each
// implements its interfaces (written by hand as the parameter mapping types
// them), every method once, the cleaner, context and error texts resolve.
TEST(JavaWrapper, JavacCompilesEveryClass) {
  for (const Golden& g : kGoldens) {
    if (std::string(g.fixture) == "plain.idl") continue;  // COM is not imported outside the packages
    SCOPED_TRACE(g.fixture);
    Outcome run = Wrap(Fixture(g.fixture), g.more);
    ASSERT_FALSE(run.failed) << run.printed;
    // The headers of the structs the bridges convert are for g++.
    std::erase_if(run.files, [](const auto& file) { return !file.first.ends_with(".java"); });
    ExpectJavacCompiles(run.files, {SourceDir() / "core/tools/tidl/tests/standin/java", WrapperData() / "java/common",
                                    WrapperData() / "java" / g.expected});
  }
}

size_t Count(const std::string& text, const std::string& part) { return Occurrences(text, part); }

// The repeat guards: a base shared by two entries and a name in two
// interfaces written once; a hidden method blocks a later one of its name;
// a four-semicolon method has its native but no wrapper; the next coclass
// starts afresh; names differing in case are two names.
TEST(JavaWrapper, RepeatGuards) {
  Outcome run = Wrap(Fixture("req.idl"));
  ASSERT_FALSE(run.failed) << run.printed;
  const std::string& mgr = run.files["ReqMgr.java"];
  struct Case {
    const char* part;
    size_t count;
  };
  const std::vector<Case> cases = {
      {"public native int pingnative();", 1}, {"public int ping()", 1},
      {"public native int commonnative();", 1}, {"public int common()", 1},
      {"ecret", 0}, {"public native int skippednative();", 1}, {" skipped(", 0},
      {"public native int getSize();", 1}, {"setSize", 0},
      {"public native int getLimit();", 1}, {"public native void setLimit(int Limit);", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Count(mgr, c.part), c.count) << c.part;
  for (const char* coclass : {"Thrower.java", "Informer.java", "Binder.java"})
    EXPECT_EQ(Count(run.files[coclass], "public native int getIdnative();"), 1u) << coclass;

  Outcome cased = Wrap(
      "interface IUnknown { }; interface IGXObject : IUnknown { };\n"
      "interface IA : IGXObject { HRESULT Ping(); }; interface IB : IGXObject { HRESULT ping(); };\n"
      "[uuid(11111111-2222-3333-4444-555555555551), no_native_c_gen] coclass C { interface IA; interface IB; };");
  ASSERT_FALSE(cased.failed) << cased.printed;
  EXPECT_EQ(Count(cased.files["C.java"], "public native int Pingnative();"), 1u);
  EXPECT_EQ(Count(cased.files["C.java"], "public native int pingnative();"), 1u);
}

// A notice per file without -Q (none for what is kept out); without -gji no
// struct or enum class; -gkd changes nothing (its module files raise the
// shared indentation: each Java file starts at the margin all the same).
TEST(JavaWrapper, NoticesSwitchesAndRegeneration) {
  Outcome loud = GenerateText(Fixture("plain.idl"), {&S::genJavaWrapper, &S::genJavaInterface}, {}, {}, true);
  ASSERT_FALSE(loud.failed) << loud.printed;
  EXPECT_EQ(loud.printed,
            "creating IUnknown.java\ncreating IObject.java\ncreating IModule.java\ncreating IObjectEvaluation.java\n"
            "creating Empty.java\ncreating Pair.java\ncreating IThing.java\ncreating GXThing.java\ncreating Mode.java\n");

  Outcome classesOnly = GenerateText(Fixture("req.idl"), {&S::genJavaWrapper, &S::quiet}, {}, {}, true);
  ASSERT_FALSE(classesOnly.failed) << classesOnly.printed;
  EXPECT_EQ(classesOnly.files.count("ReqMgr.java"), 1u);
  for (const char* type : {"Point.java", "Color.java", "Size.java", "bothIRequestMgr.java"})
    EXPECT_EQ(classesOnly.files.count(type), 0u) << type;
  EXPECT_EQ(classesOnly.files.count("Skip.java"), 0u);

  Outcome plain = Wrap(Fixture("req.idl"));
  Outcome regenerating = Wrap(Fixture("req.idl"), {&S::genTIDL});
  ASSERT_FALSE(regenerating.failed) << regenerating.printed;
  for (Outcome* run : {&plain, &regenerating})
    std::erase_if(run->files, [](const auto& file) { return !file.first.ends_with(".java"); });
  EXPECT_EQ(plain.files, regenerating.files);
}

// What the wrappers refuse: status 1 (the file fails), no file of the run
// kept.
TEST(JavaWrapper, ErrorsLeaveNoFile) {
  const std::string base = "interface IUnknown { }; interface IGXObject : IUnknown { };\n";
  // Without a package: no native bridge.
  const std::string uuid = "[uuid(11111111-2222-3333-4444-555555555551), no_native_c_gen] ";
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"a name that cannot name a file", base + "struct \"a/b\" { long x; };",
       "error: \"a/b\" cannot name an output file: it must be a plain identifier\n"},
      {"throws_exceptions naming no entry of the coclass or its bases",
       base + "interface IA : IGXObject { HRESULT F(); };\n" + uuid +
           "coclass D { interface IA; };\n[uuid(11111111-2222-3333-4444-555555555552), no_native_c_gen, throws_exceptions(INone)] "
           "coclass C : D { interface IA; };",
       "error: coclass C: throws_exceptions(INone) names no interface of the coclass or its base coclasses\n"},
      {"one name, two signatures",
       base + "interface IA : IGXObject { HRESULT Get([in] long n); };\n"
              "interface IB : IGXObject { HRESULT Get([in] double d); };\n" +
           uuid + "coclass C { interface IA; interface IB; };",
       "error: coclass C: Get is int (int) in IA but int (double) in IB, and its Java class declares each name once\n"},
      {"one name, two results",
       base + "interface IA : IGXObject { long Get(); };\ninterface IB : IGXObject { double Get(); };\n" + uuid +
           "coclass C { interface IA; interface IB; };",
       "error: coclass C: Get is int () in IA but double () in IB, and its Java class declares each name once\n"},
      {"two coclasses writing one file",
       base + "[package(com.tavoware.a)] module A { " + uuid + "coclass GXFoo { }; };\n"
              "[package(com.tavoware.b)] module B { " + uuid + "coclass Foo { }; };",
       "Foo.java would be written a second time; dir/t.idl (2) wrote it first\n"},
      {"a struct and a coclass writing one file",
       base + "module A { struct Foo { long x; }; };\nmodule B { " + uuid + "coclass Foo { }; };",
       "Foo.java would be written a second time; dir/t.idl (2) wrote it first\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectFailedLeavingNothing(Wrap(c.text), c.printed);
  }
  // A constant's own class and a coclass of one name.
  Outcome constant = Wrap(base + "module A { const long Foo = 1; " + uuid + "coclass Foo { }; };");
  EXPECT_TRUE(constant.failed);
  EXPECT_NE(constant.printed.find("Foo.java"), std::string::npos) << constant.printed;
  EXPECT_TRUE(constant.files.empty());
}

}  // namespace
