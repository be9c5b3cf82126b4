// The regenerated definition (-gkd) and the project file (-gxp) through the
// program: golden files over the fixture, the round trip through our own
// front end (which reads what the regenerator writes, not an independent
// checker), and the generators the project file excludes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "extension_run.h"

namespace {

using namespace tidltest;

fs::path RegenData() { return SourceDir() / "core/tools/tidl/tests/data/regen"; }

// The files `switches` write for `input` (with `include` as -I) in `space`;
// the run must pass without a message.
std::map<std::string, std::string> Regenerate(const std::string& switches, const fs::path& input, TempDir& space,
                                              const fs::path& include = {}) {
  std::string args = "-Q " + switches + (include.empty() ? "" : " -I'" + include.string() + "'");
  ProgramRun run = RunTidl(args + " '" + input.string() + "'", space.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");  // no error, no warning
  return Files(space.path());
}

// The fixture covers supers, an empty interface, undecorated elements,
// enums (empty, values, a character), the attribute qualifiers, constants
// and exceptions inside an interface, methods with and without
// parameters, decorated parameters and methods, raises; coclasses with
// and without a base or entries, entries with and without method entries
// and decorations, parameter entries. -gxp puts all of it into the one
// project file.
TEST(Regen, GoldenFiles) {
  const struct {
    const char* switches;
    const char* expected;
  } cases[] = {{"-gkd", "kd"}, {"-gkd -gxp", "kd_gxp"}, {"-gxp", "gxp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.switches);
    TempDir space;
    CheckGolden(Regenerate(c.switches, RegenData() / "bank.idl", space), RegenData() / "expected" / c.expected);
  }
}

// Pass two reads pass one's module file (which includes the unit's file,
// which includes the abstract module's); pass three reads pass two's.
// Every pass writes what the one before it wrote, byte for byte: the
// attributes come back as attributes, so no pass adds accessor methods to
// an interface or method entries to a coclass.
TEST(Regen, RoundTripIsStable) {
  TempDir one, two, three;
  std::map<std::string, std::string> first = Regenerate("-gkd", RegenData() / "bank.idl", one);
  ASSERT_EQ(first.count("Bank.idl"), 1u);
  std::map<std::string, std::string> second = Regenerate("-gkd", one.path() / "Bank.idl", two, one.path());
  std::map<std::string, std::string> third = Regenerate("-gkd", two.path() / "Bank.idl", three, two.path());
  EXPECT_EQ(second, first);
  EXPECT_EQ(third, second);
  EXPECT_NE(first["Types.idl"].find("\t\treadonly attribute long Balance;\n"), std::string::npos);
}

// -gmd and -gss have no file in project mode: the run fails before any
// file is kept.
TEST(Regen, ProjectModeRefusesUnitFiles) {
  for (const char* option : {"-gmd", "-gss"}) {
    SCOPED_TRACE(option);
    TempDir space;
    fs::copy_file(RegenData() / "bank.idl", space.path() / "bank.idl");
    ProgramRun run = RunTidl(std::string("-Q -gkd -gxp ") + option + " bank.idl", space.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find(std::string("error: option ") + option + " cannot be used with -gxp"), std::string::npos)
        << run.out;
    EXPECT_EQ(Files(space.path()).size(), 1u);
  }
}

}  // namespace
