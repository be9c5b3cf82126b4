// javac over generated Java files: `files` (name -> text) written to a
// fresh directory and compiled with every .java under `sources` (the
// stand-ins and a fixture's hand-written classes); javac's output on
// failure. ExpectJavaRuns then runs a main class of them, which must exit
// with status 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "extension_run.h"

namespace tidltest {

inline void ExpectJavaRuns(const std::map<std::string, std::string>& files, const std::vector<fs::path>& sources,
                           const std::string& mainClass) {
  TempDir space;
  std::string names;
  for (const auto& [name, text] : files) {
    space.Write(name, text);
    names += " " + name;
  }
  std::string dirs;
  for (const fs::path& dir : sources) dirs += " '" + dir.string() + "'";
  std::string command = "cd '" + space.path().string() + "' && mkdir classes && javac -nowarn -d classes $(find" + dirs +
                        " -name '*.java')" + names + " > javac.out 2>&1";
  if (!mainClass.empty()) command += " && java -cp classes " + mainClass + " >> javac.out 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(space.path() / "javac.out");
}

inline void ExpectJavacCompiles(const std::map<std::string, std::string>& files, const std::vector<fs::path>& sources) {
  ExpectJavaRuns(files, sources, "");
}

}  // namespace tidltest
