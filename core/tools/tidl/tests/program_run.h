// Running the tidl program itself from a test: its exit status and its
// console, in a directory of the test's own.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tidltest {

namespace fs = std::filesystem;

struct ProgramRun {
  int status;
  std::string out;
};

// Runs a shell command: its exit status and its standard output.
inline ProgramRun RunCommand(const std::string& command) {
  ProgramRun run{-1, ""};
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  int raw = pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

#ifdef TIDL_PROGRAM
// Runs the program with `args` (a shell word list) in `dir`, stdout and
// stderr together; with `tmp` as its temporary directory when given.
inline ProgramRun RunTidl(const std::string& args, const fs::path& dir = fs::temp_directory_path(),
                          const fs::path& tmp = {}) {
  std::string env = tmp.empty() ? "" : "TMPDIR='" + tmp.string() + "' ";
  return RunCommand("cd '" + dir.string() + "' && " + env + "'" TIDL_PROGRAM "' " + args + " 2>&1");
}
#endif

class TempDir {
 public:
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "tidl-test-XXXXXX").string();
    m_path = mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(m_path); }
  const fs::path& path() const { return m_path; }
  fs::path Write(const std::string& name, const std::string& text) const {
    std::ofstream(m_path / name) << text;
    return m_path / name;
  }

 private:
  fs::path m_path;
};

}  // namespace tidltest
