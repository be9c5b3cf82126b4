// Running the preprocessor: a private temporary directory for its files and
// the program started with an argument vector (no shell), its output and
// error output going to files.
#pragma once

#include <string>
#include <vector>

namespace tidl {

// A directory of its own under the temporary directory, removed with
// everything in it when the object goes.
class PrivateTempDir {
 public:
  // Empty path() when the directory could not be made; `failure` says why.
  PrivateTempDir();
  ~PrivateTempDir();
  PrivateTempDir(const PrivateTempDir&) = delete;
  PrivateTempDir& operator=(const PrivateTempDir&) = delete;

  const std::string& path() const { return m_path; }
  const std::string& failure() const { return m_failure; }
  // A new empty file in the directory; empty when it could not be made.
  std::string NewFile(const char* stem);

 private:
  std::string m_path;
  std::string m_failure;
};

// Runs argv[0] (searched in PATH) with its arguments, stdin from /dev/null,
// stdout into `output` and stderr into `errors`. Answers the exit status
// (128 + n for a signal), or -1 when it could not be started, with the
// reason in `failure`.
int RunProgram(const std::vector<std::string>& argv, const std::string& output, const std::string& errors,
               std::string& failure);

// The words of `text` split at blanks and tabs.
std::vector<std::string> SplitWords(const std::string& text);

}  // namespace tidl
