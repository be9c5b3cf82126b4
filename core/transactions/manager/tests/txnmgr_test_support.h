// What the manager's tests share: a configuration file in a temporary
// directory with the TXNMGR settings, and scenarios run in a child process
// of their own (the kit is one per process).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "gx/engine_identity.h"
#include "gx/gds.h"

namespace txnmgrtest {

inline std::string ReadFile(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/txnmgr-XXXXXX";
    m_path = mkdtemp(tmpl) ? tmpl : "/tmp";
  }
  ~TempDir() { std::system(("rm -rf " + m_path).c_str()); }
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// The configuration file: "[...\CCS0\TXNMGR]" with `manager` lines and
// "[...\CCS0\TXNMGR\ENG1]" with `engine` lines ("Name = 1", "Name = \"text\"").
class Config {
 public:
  explicit Config(const TempDir& dir) : m_path(dir.Path() + "/gx.conf") {
    Set({}, {});
    GXGDSSetConfigFile(m_path.c_str());
    GXSetEngineIdentity("CCS0", 1);
  }
  ~Config() { GXGDSSetConfigFile(nullptr); }
  void Set(const std::vector<std::string>& manager, const std::vector<std::string>& engine) {
    const std::string root = std::string(GX_GDS_SERVER_ROOT) + "\\CCS0";
    std::string text = "[" + root + "]\n[" + root + "\\TXNMGR]\n";
    for (const std::string& l : manager) text += l + "\n";
    text += "[" + root + "\\TXNMGR\\ENG1]\n";
    for (const std::string& l : engine) text += l + "\n";
    std::ofstream(m_path, std::ios::trunc) << text;
    GXGDSRefresh();
  }
  // Every setting a cold start with global transactions needs, below `dir`.
  void Full(const std::string& dir, const std::vector<std::string>& moreManager = {},
            const std::vector<std::string>& moreEngine = {}) {
    std::vector<std::string> manager = {"IsEnabled = 1", "DirectoryRoot = \"" + dir + "/root\"",
                                        "MirrorDirectoryRoot = \"" + dir + "/mirror\""};
    std::vector<std::string> engine = {"LogVolumeDiskName = \"logDisk\"", "IsRawPartition = 0", "AdminMode = 0",
                                       "TraceSpecification = \"txnmgr=event\"", "TraceDestination = \"trace.out\""};
    // A line given for a name replaces the default one.
    auto merge = [](std::vector<std::string>& lines, const std::vector<std::string>& more) {
      for (const std::string& m : more) {
        const std::string name = m.substr(0, m.find(' '));
        std::erase_if(lines, [&](const std::string& l) { return l.substr(0, l.find(' ')) == name; });
        lines.push_back(m);
      }
    };
    merge(manager, moreManager);
    merge(engine, moreEngine);
    Set(manager, engine);
  }

 private:
  std::string m_path;
};

// Runs `scenario` in a child process; its text (empty: it passed) comes back.
inline std::string InChild(const std::function<std::string()>& scenario) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    GXGDSRefresh();  // the file as an earlier child left it
    std::string result = scenario();
    if (write(fds[1], result.data(), result.size()) < 0) _exit(3);
    _exit(0);
  }
  close(fds[1]);
  std::string result;
  char buffer[512];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (the child ended with status " + std::to_string(status) + ")";
  return result;
}

// Collects failures of a scenario as text.
struct Checks {
  std::string failures;
  template <typename A, typename B>
  void Equal(const A& got, const B& want, const std::string& what) {
    if (!(got == want)) {
      std::stringstream s;
      s << what << ": got " << got << ", want " << want << "\n";
      failures += s.str();
    }
  }
  void True(bool condition, const std::string& what) {
    if (!condition) failures += what + "\n";
  }
};

}  // namespace txnmgrtest
