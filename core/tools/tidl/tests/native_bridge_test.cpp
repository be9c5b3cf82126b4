// The native bridges of -gjw: golden files of the Java wrapper fixture's
// coclasses and of a fixture of method shapes, every native_<B>.cpp
// compiled with g++ against stand-ins of the bridge helper set and the
// Java class headers, the frame's cases, and the errors that leave no file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "orbix_run.h"

namespace {

using namespace tidl;
using namespace tidltest;
using S = GlobalSwitches;

fs::path BridgeData() { return SourceDir() / "core/tools/tidl/tests/data/native_bridge"; }
fs::path WrapperData() { return SourceDir() / "core/tools/tidl/tests/data/java_wrapper"; }

// A fixture's text with the system's interfaces in front of it (in place of
// its import line).
std::string Fixture(const fs::path& file) {
  std::string text = ReadFile(file);
  const std::string import = "import \"base.idl\";";
  size_t at = text.find(import);
  if (at != std::string::npos) text.erase(at, import.size());
  return ReadFile(WrapperData() / "base.idl") + text;
}

// The bridge files of a run.
Outcome Bridge(const std::string& text, Switches more = {}) {
  Switches switches = {&S::genJavaWrapper, &S::quiet};
  switches.insert(switches.end(), more.begin(), more.end());
  Outcome run = GenerateText(text, switches, {}, {}, true);
  std::erase_if(run.files, [](const auto& file) { return !file.first.starts_with("native_"); });
  return run;
}

TEST(NativeBridge, GoldenFiles) {
  for (const fs::path& fixture : {WrapperData() / "req.idl", BridgeData() / "shapes.idl"}) {
    SCOPED_TRACE(fixture.string());
    Outcome run = Bridge(Fixture(fixture));
    ASSERT_FALSE(run.failed) << run.printed;
    CheckGolden(run.files, BridgeData() / "expected" / fixture.stem());
  }
}

// g++ takes every bridge file: the -gih headers of the fixture, the
// stand-in helper set, the records' headers by hand and each coclass's
// class header (its handle, as javah would write it). -Wno-format: the
// error text prints a result code with "%d" (a 32-bit long of the old
// native interface).
TEST(NativeBridge, EveryBridgeCompiles) {
  for (const fs::path& fixture : {WrapperData() / "req.idl", BridgeData() / "shapes.idl"}) {
    SCOPED_TRACE(fixture.string());
    Outcome run = Bridge(Fixture(fixture));
    ASSERT_FALSE(run.failed) << run.printed;
    TempDir space;
    fs::copy_file(WrapperData() / "base.idl", space.path() / "base.idl");
    fs::copy_file(fixture, space.path() / fixture.filename());
    for (const std::string& args : std::vector<std::string>{"-Q -gih base.idl", "-Q -si -gih " + fixture.filename().string()}) {
      ProgramRun headers = RunTidl(args, space.path());
      ASSERT_EQ(headers.status, 0) << headers.out;
    }
    std::string sources;
    for (const auto& [name, text] : run.files) {
      space.Write(name, text);
      sources += " " + name;
      const std::string base = name.substr(7, name.size() - 11);  // native_<B>.cpp
      std::string header = "#pragma once\n";
      size_t at = text.find("\tH");
      if (at != std::string::npos)
        header += "struct " + text.substr(at + 1, text.find('*', at) - at - 1) + " : HObject {};\n";
      space.Write(base + ".h", header);
    }
    const fs::path standin = SourceDir() / "core/tools/tidl/tests/standin/jvm";
    std::string command = "cd '" + space.path().string() + "' && for f in" + sources +
                          "; do g++ -std=c++17 -fsyntax-only -Wall -Werror -Wno-conversion-null -Wno-format -I'" +
                          (SourceDir() / "core/include").string() + "' -I'" + standin.string() + "' -I'" +
                          (BridgeData() / "include").string() + "' -I. $f || exit 1; done > compile.out 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(space.path() / "compile.out");
  }
}

const std::string kBase =
    "[package(com.tavoware)] module sys { interface IUnknown { ULONG Release(); };\n"
    "interface IGXObject : IUnknown { }; };\n";

// The frame: no_native_c_gen on the coclass (no file, no notice) and on an
// entry (its bases still written, itself not); a typedef and a type marked
// no_gen among the forwards add no line; -Q.
TEST(NativeBridge, Frame) {
  const std::string types =
      "typedef long Count; typedef [no_gen] struct tagSecret { long a; } Secret;\n"
      "interface IBase : IGXObject { HRESULT Base(); };\n"
      "interface IA : IBase { HRESULT Own([in] Count n, [in] Secret* s); };\n";
  struct Case {
    const char* what;
    std::string coclass;
    bool quiet;
    std::string printed;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  const std::vector<Case> cases = {
      {"kept out: no file, no notice", "[uuid(11111111-2222-3333-4444-555555555551), no_native_c_gen] coclass C { interface IA; };",
       false, "creating C.java\n", {}, {}},
      {"an entry kept out: its bases are written",
       "[uuid(11111111-2222-3333-4444-555555555551)] coclass C { [no_native_c_gen] interface IA; };", true, "",
       {"#include \"IBase.h\"\n", "org_m_C_Basenative("}, {"#include \"IA.h\"", "Ownnative("}},
      {"the forwards: no line for a typedef or a type kept out",
       "[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA; };", true, "",
       {"#include \"IA.h\"\nstruct Horg_m_IBase;\n", "org_m_C_Ownnative("}, {"Count", "Secret.h", "struct Horg_m_Secret"}},
      {"a notice without -Q", "[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA; };", false,
       "creating C.java\ncreating native_C.cpp\n", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Switches switches = {&S::genJavaWrapper};
    if (c.quiet) switches.push_back(&S::quiet);
    Outcome run = GenerateText(kBase + "[package(org.m)] module m {\n" + types + c.coclass + "\n};", switches, {}, {}, true);
    ASSERT_FALSE(run.failed) << run.printed;
    EXPECT_EQ(run.printed, c.printed);
    const bool bridge = c.coclass.find("no_native_c_gen] coclass") == std::string::npos;
    EXPECT_EQ(run.files.count("native_C.cpp"), bridge ? 1u : 0u);
    if (!bridge) continue;
    const std::string& text = run.files["native_C.cpp"];
    for (const std::string& part : c.present) EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    for (const std::string& part : c.absent) EXPECT_EQ(text.find(part), std::string::npos) << part << "\nin\n" << text;
  }
}

// What the bridge cannot carry: status 1 (the file fails), no wrapper and no
// bridge kept, found before either is opened.
TEST(NativeBridge, ErrorsLeaveNoFile) {
  const std::string coclass = "\n[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA; };";
  auto in = [&](const std::string& interface) {
    return kBase + "[package(org.m)] module m {\nstruct P { long x; }; enum E { A };\n" + interface + coclass + "\n};";
  };
  const std::string prefix = "error: coclass C, method IA::";
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"no package", kBase + "module m { interface IA : IGXObject { HRESULT F(); };" + coclass + " };",
       "error: coclass C needs a package for its native bridge\n"},
      {"an inout object", in("interface IA : IGXObject { HRESULT F([inout] IA** a); };"),
       prefix + "F: a cannot be carried by the native bridge: an inout object, string, byte array or struct has no form there\n"},
      {"an inout string", in("interface IA : IGXObject { HRESULT F([inout] LPSTR* s); };"),
       prefix + "F: s cannot be carried by the native bridge: an inout object, string, byte array or struct has no form there\n"},
      {"an out byte array without size_is", in("interface IA : IGXObject { HRESULT F([out] LPBYTE* b); };"),
       prefix + "F: b cannot be carried by the native bridge: an out byte array needs size_is for its length\n"},
      {"an out string buffer without size_is", in("interface IA : IGXObject { HRESULT F([out] LPSTR s); };"),
       prefix + "F: s cannot be carried by the native bridge: an out string needs size_is for its buffer\n"},
      {"a struct beside other out values", in("interface IA : IGXObject { HRESULT F([out] P* p, [out] long* n); };"),
       prefix + "F: p cannot be carried by the native bridge: a struct beside other out values has no form there\n"},
      {"an enum parameter", in("interface IA : IGXObject { HRESULT F([in] E e); };"),
       prefix + "F: e cannot be carried by the native bridge: its type has no native C form\n"},
      {"an interface result", in("interface IA : IGXObject { IA* F(); };"),
       prefix + "F: the result cannot be carried by the native bridge: an interface result has no form there (give it "
                "through an out parameter)\n"},
      {"a byte array result", in("interface IA : IGXObject { LPBYTE F(); };"),
       prefix + "F: the result cannot be carried by the native bridge: a byte array result has no length\n"},
      {"an attribute of a string", in("interface IA : IGXObject { attribute LPSTR Name; };"),
       prefix + "getName: attribute Name cannot be carried by the native bridge: it carries attributes of numbers and "
                "flags only\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = GenerateText(c.text, {&S::genJavaWrapper, &S::quiet}, {}, {}, true);
    EXPECT_TRUE(run.failed);
    EXPECT_TRUE(run.printed.ends_with(c.printed)) << run.printed;
    EXPECT_TRUE(run.files.empty()) << run.files.begin()->first;
  }
  // Kept out of the bridge, the same methods are no error.
  std::string text = in("interface IA : IGXObject { HRESULT F([out] LPBYTE* b); IA* G(); };");
  text.replace(text.find("555555555551)]"), 14, "555555555551), no_native_c_gen]");
  Outcome kept = GenerateText(text, {&S::genJavaWrapper, &S::quiet}, {}, {}, true);
  EXPECT_FALSE(kept.failed) << kept.printed;
  EXPECT_EQ(kept.files.count("C.java"), 1u);
  EXPECT_EQ(kept.files.count("native_C.cpp"), 0u);
}

}  // namespace
