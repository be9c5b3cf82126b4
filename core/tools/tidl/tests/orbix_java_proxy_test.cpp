// The Orbix Java proxies of -gjx: golden files of the shapes fixture in one
// of the system's packages, javac over every generated file against
// stand-ins of the ORB's and the system's Java classes (so a missing or
// doubled method fails), the forms of the method bodies, the notices, and
// the errors that leave no file.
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

// This directory holds the Java tests' own shapes.idl, their golden files under expected and the
// hand-written classes under java; base.idl is taken from ExtensionData().
fs::path JavaData() { return SourceDir() / "core/tools/tidl/tests/data/orbix_java"; }

// Foo is the coclass GXFoo; Skipped (no_corba_proxy_java_gen) gets no file.
const char* const kProxies[] = {"Foo", "Plain", "Empty", "Diamond"};

// Generates the proxies in the caller's directory and returns them by file name. The files also
// stay on disk, which the javac test and the second run of the notices test rely on, so the
// TempDir must outlive those steps.
std::map<std::string, std::string> RunJava(TempDir& space, const std::string& switches = "-Q -si -gjx") {
  // Without overwrite_existing copy_file fails when the target exists, so this is what allows a
  // second call on the same directory.
  fs::copy_file(ExtensionData() / "base.idl", space.path() / "base.idl", fs::copy_options::overwrite_existing);
  fs::copy_file(JavaData() / "shapes.idl", space.path() / "shapes.idl", fs::copy_options::overwrite_existing);
  ProgramRun run = RunTidl(switches + " shapes.idl", space.path());
  // An ASSERT returns without a value and so cannot be used in a function that returns one. After
  // a failed run the function goes on, and the caller's checks see whatever files were written.
  EXPECT_EQ(run.status, 0) << run.out;
  std::map<std::string, std::string> files = Files(space.path());
  // The directory is read after the run and so contains both inputs. They are taken out of the
  // map, or the golden comparison would treat them as generated files.
  files.erase("base.idl");
  files.erase("shapes.idl");
  return files;
}

// The Java method `name` of a class body, from its "public" line to its
// closing brace.
std::string JavaMethod(const std::string& source, const std::string& name) {
  // The space before the name tells the declaration from the forwarding call: " count(" matches
  // "public int count()" but not "m_Delegate.Count(n)". The first match is used, so the name must
  // not occur in this form earlier in the class.
  size_t at = source.find(" " + name + "(");
  // An empty result stands for a method that was not found; the caller turns it into a failure.
  if (at == std::string::npos) return {};
  // The search goes backwards from the name, past the return type, to the start of the
  // declaration.
  size_t start = source.rfind("\tpublic ", at);
  // A brace with exactly one tab closes the method. Blocks inside it are indented deeper, so their
  // "\n\t\t}" does not match.
  size_t end = source.find("\n\t}\n", at);
  // The end marker is four characters long and is kept. With start 10 and end 50 the length is 50
  // + 4 - 10 = 44, which covers the closing brace and its line break. If no closing brace follows,
  // the rest of the source is returned.
  return source.substr(start, end == std::string::npos ? std::string::npos : end + 4 - start);
}

TEST(OrbixJavaProxy, GoldenFiles) {
  TempDir space;
  std::map<std::string, std::string> files = RunJava(space);
  CheckGolden(files, JavaData() / "expected");
}

// javac takes every file: each class implements its interfaces, every
// method once.
TEST(OrbixJavaProxy, JavacCompilesEveryFile) {
  TempDir space;
  RunJava(space);
  std::string command = "cd '" + space.path().string() + "' && mkdir classes && javac -nowarn -d classes $(find '" +
                        (SourceDir() / "core/tools/tidl/tests/standin/java").string() + "' '" +
                        (JavaData() / "java").string() + "' -name '*.java') orbix_proxy_*.java > javac.out 2>&1";
  // The compiler's output went to a file, since std::system gives back only a status; it is read
  // and shown only when the check fails.
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(space.path() / "javac.out");
}

// Methods are looked up by their Java names, which start in lower case for this fixture, while the
// calls on the delegate keep the capital: reset calls m_Delegate.Reset().
TEST(OrbixJavaProxy, Forms) {
  TempDir space;
  std::map<std::string, std::string> files = RunJava(space);
  struct Case {
    const char* what;
    const char* file;
    const char* method;  // a method, or the whole file when empty
    // Matching is literal, tabs and line breaks included, and the parts may occur in any order.
    std::vector<std::string> present;
    // A row may have only these, such as spin in Plain, where the point is that no trace of the
    // smart hook appears.
    std::vector<std::string> absent;
  };
  // The number of out parameters decides the Java result. With none, the HRESULT itself is
  // returned; with one, the holder's value; with two, an object that carries both. In both, a
  // CppReturn of 0 or more fills that object, while -1 skips the block and leaves Return null,
  // which is what the caller then gets.
  const std::vector<Case> cases = {
      {"void without parameters", "orbix_proxy_Plain.java", "reset",
       {"\tpublic void reset()\n\t{\n\t\ttry\n\t\t{\n\n\t\t\tm_Delegate.Reset();\n\t\t}\n"}, {"return"}},
      {"HRESULT without out parameters returns the call", "orbix_proxy_Plain.java", "check",
       {"\tpublic int check(\n\t\tint n)\n", "\t\t\treturn m_Delegate.Check(n);\n", "\t\treturn 0;\n\t}"}, {"CppReturn"}},
      {"one out scalar", "orbix_proxy_Plain.java", "count",
       {"\tpublic int count()\n",
        "IE.Iona.Orbix2.CORBA.IntHolder n = new IE.Iona.Orbix2.CORBA.IntHolder();\n\n\t\t\tint CppReturn = "
        "m_Delegate.Count(n);\n\n\t\t\treturn n.value;\n"},
       {}},
      {"two outs make the composite, filled when the call succeeded", "orbix_proxy_Plain.java", "both",
       {"com.tavoware.types.bothIShape Return = null;", "int CppReturn = m_Delegate.Both(a, b);\n\t\t\tif (CppReturn >= 0)\n",
        "\t\t\t\tReturn = new com.tavoware.types.bothIShape();\n\t\t\t\tReturn.a = a.value;\n\t\t\t\tReturn.b = b.value;\n"
        "\t\t\t}\n\n\t\t\treturn Return;\n"},
       {}},
      {"an interface argument goes as its delegate", "orbix_proxy_Plain.java", "take",
       {"com.tavoware.orb.orbix._corba_IShapeRef Param_other = null;",
        "Proxy_other = com.tavoware.orb.orbix.OrbixHelper.getDelegateSynced((java.lang.Object)other, 1, 0);",
        "return m_Delegate.Take(Param_other);"},
       {}},
      {"an LPBYTE argument goes as an octet sequence", "orbix_proxy_Plain.java", "load",
       {"com.tavoware.orb.orbix.sequence_octet Param_data = new com.tavoware.orb.orbix.sequence_octet();",
        "\t\t\t\tParam_data.buffer = data;\n\t\t\t\tParam_data.length = data.length;\n", "m_Delegate.Load(Param_data);"},
       {}},
      {"a hidden scalar without a default gets 256", "orbix_proxy_Plain.java", "hidden",
       {"\tpublic int hidden(\n\t\tint n)\n", "\t\t\tint h = 256;\n", "return m_Delegate.Hidden(h, n);"}, {"Param_h"}},
      {"a GUID struct", "orbix_proxy_Plain.java", "mark",
       {"com.tavoware.orb.orbix.corba_REFIID Param_id = com.tavoware.orb.orbix.OrbixHelper.JavaToOrbixGUID(id);",
        "return m_Delegate.Mark(Param_id);"},
       {}},
      {"a smart method with a void result", "orbix_proxy_Foo.java", "spin",
       {"\t\t\tcom.tavoware.types.BooleanHolder SmartProxy_fallthrough = new "
        "com.tavoware.types.BooleanHolder(false);\ncom.tavoware.ocl.SmartFoo.Foo_spin_ProxyMeth(this, "
        "SmartProxy_fallthrough);\n\n\t\t\tif (SmartProxy_fallthrough.get() == false)\n\t\t\t    return;\n"},
       {"SmartProxy_retval"}},
      {"the same method is not smart where the entry does not say so", "orbix_proxy_Plain.java", "spin", {},
       {"SmartProxy"}},
      {"a void result with one out value returns it", "orbix_proxy_Plain.java", "size",
       {"\tpublic int size()\n", "\t\t\tm_Delegate.Size(size);\n\n\t\t\treturn size.value;\n"}, {"CppReturn"}},
      {"a smart coclass with proxy data", "orbix_proxy_Foo.java", "",
       {"\timplements com.tavoware.IDelegate, com.tavoware.shapes.IShape, com.tavoware.IOCLProxy, "
        "com.tavoware.IOCLProxyData\n",
        "\tprotected com.tavoware.orb.orbix._corba_GXFooRef m_Delegate;\n",
        "\tpublic orbix_proxy_Foo(com.tavoware.orb.orbix._corba_GXFooRef delegate)\n",
        "OrbixHelper.JavaToOrbixGXOCLPROXYDATA_Bar(pData);\n\t\n",
        "return com.tavoware.orb.orbix.OrbixHelper.OrbixToJavaGXOCLPROXYDATA_Bar(pData);",
        "return com.tavoware.ocl.SmartFoo.Foo_ProxyHandler(this, 0, dwSyncFlags, null);"},
       {}},
      {"a plain coclass", "orbix_proxy_Plain.java", "",
       {"\timplements com.tavoware.IDelegate, com.tavoware.shapes.IShape\n{",
        "\t\tm_Delegate = delegate;\n\t}\n\n\tpublic void finalize()"},
       {"IOCLProxy", "m_dwOCLProxyFlags"}},
      {"a coclass without entries", "orbix_proxy_Empty.java", "",
       {"\timplements com.tavoware.IDelegate\n{", "\t\treturn 0;\n\t}\n\n}\n"}, {" ping(", " reset("}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The lookup on the next line would create an empty entry for a missing file, so the name is
    // checked first.
    ASSERT_EQ(files.count(c.file), 1u);
    std::string text = *c.method ? JavaMethod(files[c.file], c.method) : files[c.file];
    // JavaMethod gives an empty text for an unknown name, in which the absent parts would all
    // pass.
    ASSERT_FALSE(text.empty());
    for (const std::string& part : c.present) EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
    for (const std::string& part : c.absent) EXPECT_EQ(text.find(part), std::string::npos) << part << "\nin\n" << text;
  }
  // Every interface once, the bases of bases included, the diamond's base
  // once.
  for (const char* method : {" ping(", " touch(", " reset("})
    EXPECT_EQ(Occurrences(files["orbix_proxy_Plain.java"], method), 1u) << method;
  // ping can be reached through both sides of the diamond, so a walk that does not remember what
  // it has emitted would count 2. The checks on left and right make sure that neither side was
  // dropped to get there.
  EXPECT_EQ(Occurrences(files["orbix_proxy_Diamond.java"], " ping("), 1u);
  EXPECT_EQ(Occurrences(files["orbix_proxy_Diamond.java"], " left("), 1u);
  EXPECT_EQ(Occurrences(files["orbix_proxy_Diamond.java"], " right("), 1u);
}

// Without -Q a notice per file, none for the coclass kept out; -gkd
// (through the API: the program still refuses it) changes nothing.
TEST(OrbixJavaProxy, NoticesAndRegeneration) {
  TempDir space;
  // This quiet run supplies the two IDL files. The next run writes the same proxies over those
  // already there, and still has to announce each as created.
  RunJava(space);
  ProgramRun run = RunTidl("-si -gjx shapes.idl", space.path());
  EXPECT_EQ(run.status, 0);
  // Four proxies make four lines, in the order of kProxies. The coclass GXFoo appears as Foo,
  // without its prefix.
  std::string expected;
  for (const char* name : kProxies) expected += std::string("creating orbix_proxy_") + name + ".java\n";
  EXPECT_EQ(run.out, expected);

  const std::string text =
      "interface IUnknown { }; interface IGXObject : IUnknown { };\n"
      "interface IA : IGXObject { HRESULT First([in] long n); };\n"
      "interface IB : IA { HRESULT Second(); };\n"
      "[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IB; };\n";
  std::map<std::string, std::string> files = FilesSameUnderRegeneration(text, &S::genOrbixJavaProxy);
  // Only IB is listed by the coclass, so First comes from the base; the leading space keeps the
  // call m_Delegate.First( out of the count.
  EXPECT_EQ(Occurrences(files["orbix_proxy_C.java"], " First("), 1u);
}

// An inout parameter has no holder to carry it back; an out object whose
// entry names no implementation class above warning level 3: the file
// fails, nothing is written. [in, out] is in and out, with a holder.
TEST(OrbixJavaProxy, ErrorsLeaveNoFile) {
  const std::string base = "interface IUnknown { }; interface IGXObject : IUnknown { };\n";
  const std::string coclass = "\n[uuid(11111111-2222-3333-4444-555555555551)] coclass C { interface IA; };";
  const std::vector<FailingText> cases = {
      {"an inout parameter", base + "interface IA : IGXObject { HRESULT Twice([inout] long* v); };" + coclass, 3,
       "dir/t.idl (3): error: coclass C: method Twice: the Orbix Java proxy cannot carry the inout parameter v\n"},
      {"an out object without an implementation class above level 3",
       base + "interface IA : IGXObject { HRESULT Make([out] IA** made); };" + coclass, 4,
       "out parameter made has no C++ implementation class\n"},
  };
  ExpectFailuresLeaveNoFile(cases, &S::genOrbixJavaProxy);

  // The text differs from the failing row only in the attribute, [in, out] in place of [inout], so
  // the two together fix where the line between them runs.
  Outcome allowed = GenerateText(base + "interface IA : IGXObject { HRESULT Twice([in, out] long* v); };" + coclass,
                                 {&S::genOrbixJavaProxy}, {}, {}, true);
  ASSERT_FALSE(allowed.failed) << allowed.printed;
  // Twice is looked up with its capital, unlike the fixture's methods.
  std::string twice = JavaMethod(allowed.files["orbix_proxy_C.java"], "Twice");
  EXPECT_NE(twice.find("IE.Iona.Orbix2.CORBA.IntHolder v = new IE.Iona.Orbix2.CORBA.IntHolder();"), std::string::npos)
      << twice;
  // As the only out value it becomes the method's result in place of the HRESULT.
  EXPECT_NE(twice.find("return v.value;"), std::string::npos) << twice;
}

}  // namespace
