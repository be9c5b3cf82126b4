// Running the Orbix C++ bridge writers over tests/data/orbix/shapes.idl
// (with the extension fixtures' base.idl beside it) and compiling what they
// write against the stand-ins of tests/standin/orbix, the ORB mapping of
// the fixture (shapes.hh, which every corba_<Name>.hh stands for) and the
// interface headers of -gih.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "extension_run.h"

namespace tidltest {

inline fs::path OrbixData() { return SourceDir() / "core/tools/tidl/tests/data/orbix"; }

// The files `switches` write for shapes.idl in `space`, name -> text.
inline std::map<std::string, std::string> RunOrbix(const std::string& switches, TempDir& space) {
  fs::copy_file(ExtensionData() / "base.idl", space.path() / "base.idl", fs::copy_options::overwrite_existing);
  fs::copy_file(OrbixData() / "shapes.idl", space.path() / "shapes.idl", fs::copy_options::overwrite_existing);
  ProgramRun run = RunTidl("-Q -si " + switches + " shapes.idl", space.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  std::map<std::string, std::string> files = Files(space.path());
  files.erase("base.idl");
  files.erase("shapes.idl");
  return files;
}

// Compiles, in `space` after RunOrbix, the unit `construct` and every .cpp
// of `files` with g++ -std=c++17 -fsyntax-only -Wall -Werror
// -Wno-conversion-null (scalar results start as NULL).
inline void CompileOrbix(TempDir& space, const std::string& construct, const std::map<std::string, std::string>& files) {
  for (const std::string& args : std::vector<std::string>{"-Q -gih base.idl", "-Q -si -gih shapes.idl"}) {
    ProgramRun headers = RunTidl(args, space.path());
    ASSERT_EQ(headers.status, 0) << headers.out;
  }
  fs::copy_file(OrbixData() / "shapes.hh", space.path() / "shapes.hh", fs::copy_options::overwrite_existing);
  for (const char* name : {"IUnknown", "IGXObject", "IShape", "ISolid", "IHidden", "Point", "Shape", "Plain", "Solid", "Bare", "Smart",
                           "Empty"})
    space.Write(std::string("corba_") + name + ".hh", "#include \"shapes.hh\"\n");
  // The header of the fixture's struct, which the bridges include by its name.
  space.Write("Point.h", "#pragma once\nstruct Point { long x; long y; };\n");
  space.Write("construct.cpp", construct);
  std::string sources = "construct.cpp";
  for (const auto& entry : files)
    if (fs::path(entry.first).extension() == ".cpp") sources += " " + entry.first;
  const fs::path standin = SourceDir() / "core/tools/tidl/tests/standin";
  std::string command = "cd '" + space.path().string() + "' && for f in " + sources +
                        "; do g++ -std=c++17 -fsyntax-only -Wall -Werror -Wno-conversion-null -I'" +
                        (SourceDir() / "core/include").string() + "' -I'" + (standin / "orbix").string() + "' -I'" +
                        (standin / "ext").string() + "' -I. $f || exit 1; done > compile.out 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(space.path() / "compile.out");
}

// Definitions that fail a bridge writer: each case's text (its semantic
// phase run) at its warning level ends with its message and leaves no file.
struct FailingText {
  const char* what;
  std::string text;
  uint32_t level;
  std::string printed;
};
inline void ExpectFailuresLeaveNoFile(const std::vector<FailingText>& cases, bool tidl::GlobalSwitches::*generator) {
  for (const FailingText& c : cases) {
    SCOPED_TRACE(c.what);
    Outcome run = GenerateText(c.text, {generator}, [&] { tidl::Session::Current().switches->level = c.level; }, {}, true);
    EXPECT_TRUE(run.failed);
    EXPECT_TRUE(run.printed.ends_with(c.printed)) << run.printed;
    EXPECT_TRUE(run.files.empty()) << run.files.begin()->first;
  }
}

// The files `generator` writes for `text`, the same with -gkd (which makes
// the entries' method walk descend into the bases; the bridges walk the
// bases themselves). Through the API: the program still refuses -gkd.
inline std::map<std::string, std::string> FilesSameUnderRegeneration(const std::string& text,
                                                                    bool tidl::GlobalSwitches::*generator) {
  Outcome plain = GenerateText(text, {generator}, {}, {}, true);
  Outcome regenerating = GenerateText(text, {generator, &tidl::GlobalSwitches::genTIDL}, {}, {}, true);
  EXPECT_FALSE(plain.failed) << plain.printed;
  EXPECT_FALSE(regenerating.failed) << regenerating.printed;
  regenerating.files.erase("ginterfaces.idl");
  EXPECT_EQ(plain.files, regenerating.files);
  return plain.files;
}

inline size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace tidltest
