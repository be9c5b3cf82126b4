// Compiling generated C++ with g++ against the server's own headers
// (core/include, where the platform header the generated files include
// lives), from a test's directory.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tidltest {

inline std::filesystem::path ServerIncludes() {
  return std::filesystem::path(std::getenv("GX_SOURCE_DIR")) / "core/include";
}

// g++ -std=c++17 with every warning an error, in `dir` (which is on the
// include path too), over `files`; `mode` is "-fsyntax-only" or the output
// options of a link. Answers the status, 0 when it compiled.
inline int CompileCpp(const std::filesystem::path& dir, const std::string& files,
                      const std::string& mode = "-fsyntax-only") {
  std::string command = "cd '" + dir.string() + "' && g++ -std=c++17 " + mode + " -Wall -Wextra -Werror -I'" +
                        ServerIncludes().string() + "' -I. " + files + " 2>&1";
  return std::system(command.c_str());
}

}  // namespace tidltest
