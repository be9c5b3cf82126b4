// Golden files: what a test produced, compared with the text checked in
// under tests/data. With TIDL_UPDATE_GOLDEN=1 set, the checked-in text is
// rewritten instead, after a deliberate change to what the compiler writes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace tidltest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every file below `root`, relative name -> text.
inline std::map<std::string, std::string> Files(const fs::path& root) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = ReadFile(entry.path());
  return files;
}

inline bool UpdatingGolden() { return std::getenv("TIDL_UPDATE_GOLDEN") != nullptr; }

// One text against its golden file.
inline void CheckGoldenText(const std::string& text, const fs::path& golden) {
  if (UpdatingGolden()) {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden) << text;
    return;
  }
  EXPECT_EQ(text, ReadFile(golden)) << golden;
}

// `files` (relative name -> text) against the directory `expected`, which
// an update rewrites whole, so that a file no longer written goes too.
inline void CheckGolden(const std::map<std::string, std::string>& files, const fs::path& expected) {
  if (UpdatingGolden()) {
    fs::remove_all(expected);
    for (const auto& [name, text] : files) CheckGoldenText(text, expected / name);
    fs::create_directories(expected);
    return;
  }
  EXPECT_EQ(files, Files(expected)) << expected;
}

}  // namespace tidltest
