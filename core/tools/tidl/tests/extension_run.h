// Running the extension writers over the fixtures of tests/data/ext: the
// program over a fixture (with base.idl beside it), the golden files of a
// run, the compile of its C++ against the stand-ins of tests/standin/ext
// and the interface headers of -gih, and a definition picked out of a
// generated source.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "generation_run.h"
#include "program_run.h"

namespace tidltest {

inline fs::path SourceDir() { return fs::path(std::getenv("GX_SOURCE_DIR")); }
inline fs::path ExtensionData() { return SourceDir() / "core/tools/tidl/tests/data/ext"; }

// The files `switches` write for `fixture` in `space`, name -> text.
inline std::map<std::string, std::string> RunExtension(const std::string& fixture, const std::string& switches,
                                                       TempDir& space) {
  for (const char* name : {"base.idl", fixture.c_str()})
    if (!fs::exists(space.path() / name)) fs::copy_file(ExtensionData() / name, space.path() / name);
  ProgramRun run = RunTidl("-Q -si " + switches + " " + fixture, space.path());
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out, "");
  std::map<std::string, std::string> files = Files(space.path());
  files.erase("base.idl");
  files.erase(fixture);
  return files;
}

// Compiles, in `space` after a run over `fixture`, the unit `construct`
// (written as construct.cpp) and every .cpp of `files` with g++ -std=c++17
// -fsyntax-only -Wall -Werror, against core/include, the stand-ins and the
// interface headers -gih writes there from base.idl and the fixture.
inline void CompileExtension(TempDir& space, const std::string& fixture, const std::string& construct,
                             const std::map<std::string, std::string>& files) {
  for (const std::string& args : std::vector<std::string>{"-Q -gih base.idl", "-Q -si -gih " + fixture}) {
    ProgramRun headers = RunTidl(args, space.path());
    ASSERT_EQ(headers.status, 0) << headers.out;
  }
  space.Write("construct.cpp", construct);
  std::string sources = "construct.cpp";
  for (const auto& entry : files)
    if (fs::path(entry.first).extension() == ".cpp") sources += " " + entry.first;
  std::string command = "cd '" + space.path().string() + "' && for f in " + sources +
                        "; do g++ -std=c++17 -fsyntax-only -Wall -Werror -I'" + (SourceDir() / "core/include").string() +
                        "' -I'" + (SourceDir() / "core/tools/tidl/tests/standin/ext").string() +
                        "' -I. $f || exit 1; done > compile.out 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(space.path() / "compile.out");
}

// The definition whose head holds `name` (a qualified name, or "::" and a
// method), from there to the end of its body; empty when there is none.
inline std::string DefinitionOf(const std::string& source, const std::string& name) {
  size_t at = source.find(name + "(");
  if (at == std::string::npos) return {};
  size_t end = source.find("\n}\n", at);
  return source.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace tidltest
