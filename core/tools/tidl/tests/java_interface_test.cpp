// The Java interfaces of -gji: golden files of the fixture (over the
// server's base interfaces), javac over all of them together, the notices
// and the decorations that keep a file out, and the errors that leave no
// file.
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

// `text` after the server's base interfaces (IUnknown, IGXObject), in place
// of its import line.
std::string WithBase(std::string text) {
  const std::string import = "import \"base.idl\";";
  if (size_t at = text.find(import); at != std::string::npos) text.erase(at, import.size());
  return ReadFile(SourceDir() / "core/tools/tidl/tests/data/gih/base.idl") + text;
}

Outcome Interfaces(const std::string& text, Switches more = {&S::quiet}) {
  Switches switches = {&S::genJavaInterface};
  switches.insert(switches.end(), more.begin(), more.end());
  return GenerateText(text, switches, {}, {}, true);
}

TEST(JavaInterface, GoldenFiles) {
  Outcome run = Interfaces(WithBase(ReadFile(SideData() / "interfaces.idl")));
  ASSERT_FALSE(run.failed) << run.printed;
  CheckGolden(run.files, SideData() / "expected" / "interfaces");
}

// javac takes the fixture's interfaces with their bases: every extends
// clause, type and package line resolves.
TEST(JavaInterface, JavacCompilesEveryInterface) {
  Outcome run = Interfaces(WithBase(ReadFile(SideData() / "interfaces.idl")));
  ASSERT_FALSE(run.failed) << run.printed;
  ExpectJavacCompiles(run.files, {SourceDir() / "core/tools/tidl/tests/standin/java"});
}

// A notice per file written, in the order written; none for an interface
// kept out of Java, none at all with -Q; without -gji no file.
TEST(JavaInterface, NoticesAndSwitches) {
  const std::string text = WithBase(
      "[package(shop)] module m { interface IA : IGXObject { }; [no_java_gen] interface IB : IGXObject { };\n"
      "[no_java_interface_gen] interface IC : IGXObject { }; [no_gen] interface ID : IGXObject { }; };");
  Outcome loud = Interfaces(text, {});
  ASSERT_FALSE(loud.failed) << loud.printed;
  EXPECT_EQ(loud.printed, "creating IUnknown.java\ncreating IGXObject.java\ncreating IA.java\n");
  EXPECT_EQ(loud.files.size(), 3u);
  Outcome quiet = Interfaces(text);
  EXPECT_EQ(quiet.printed, "");
  EXPECT_EQ(quiet.files, loud.files);
  Outcome none = GenerateText(text, {&S::quiet}, {}, {}, true);
  EXPECT_TRUE(none.files.empty());
}

// Status 1, no file of the run kept.
TEST(JavaInterface, ErrorsLeaveNoFile) {
  struct Case {
    const char* what;
    std::string text;
    std::string printed;
  };
  const std::vector<Case> cases = {
      {"a package part that is no identifier", "[package(shop.\"a;b\")] module m { interface IA { }; };",
       "error: \"a;b\" cannot name an output file: it must be a plain identifier\n"},
      {"a name that cannot name a file", "interface \"a/b\" { };",
       "error: \"a/b\" cannot name an output file: it must be a plain identifier\n"},
      {"two interfaces writing one file",
       "[package(com.tavoware.a)] module a { interface IGXFoo { }; };\n"
       "[package(com.tavoware.b)] module b { interface IFoo { }; };",
       "IFoo.java would be written a second time; dir/t.idl (1) wrote it first\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectFailedLeavingNothing(Interfaces(c.text), c.printed);
  }
}

}  // namespace
