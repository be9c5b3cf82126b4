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
// Pass three writes what pass two wrote, byte for byte; pass two differs
// from pass one only where the form changes: attributes come back as
// their accessor methods, whose setter parameter then has its own line.
TEST(Regen, RoundTripIsStable) {
  TempDir one, two, three;
  std::map<std::string, std::string> first = Regenerate("-gkd", RegenData() / "bank.idl", one);
  ASSERT_EQ(first.count("Bank.idl"), 1u);
  std::map<std::string, std::string> second = Regenerate("-gkd", one.path() / "Bank.idl", two, one.path());
  std::map<std::string, std::string> third = Regenerate("-gkd", two.path() / "Bank.idl", three, two.path());
  EXPECT_EQ(third, second);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(second["Bank.idl"], first["Bank.idl"]);
  EXPECT_EQ(second["bank_ext.idl"], first["bank_ext.idl"]);
  // Pass one's accessor lines (one tab deeper, a setter on one line) as
  // pass two writes the methods they became.
  const std::pair<const char*, const char*> accessors[] = {
      {"\t\t\tlong getPlain();", "\t\tlong getPlain();"},
      {"\t\t\tvoid setPlain([in] long Plain);", "\t\tvoid setPlain(\n\t\t\t[in]\n\t\t\tlong Plain);"},
      {"\t\t\tlong getBalance();", "\t\tlong getBalance();"},
      {"\t\t\tvoid setNote([in] long Note);", "\t\tvoid setNote(\n\t\t\t[in]\n\t\t\tlong Note);"},
      {"\t\t\tBOOL getOpen();", "\t\tBOOL getOpen();"},
      {"\t\t\tvoid setOpen([in] BOOL Open);", "\t\tvoid setOpen(\n\t\t\t[in]\n\t\t\tBOOL Open);"},
  };
  std::string attributes = first["Types.idl"];
  for (const auto& [before, after] : accessors) {
    size_t at = attributes.find(before);
    ASSERT_NE(at, std::string::npos) << before;
    attributes.replace(at, std::string(before).size(), after);
  }
  EXPECT_EQ(second["Types.idl"], attributes);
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
