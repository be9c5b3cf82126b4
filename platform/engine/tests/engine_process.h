// Engine host processes for the process tests: a child gxengine started as
// the administration server starts it, and the waiting and log reading
// around it.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_test_support.h"
#include "gx/test_support/free_port.h"

extern char** environ;

namespace gx::engine::test {

using namespace std::chrono_literals;

// The bound for what must happen; passing runs never wait for it.
inline constexpr auto kGenerousWait = 30s;

// Polls until the condition holds or the limit passes.
inline bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

using gx::test_support::FreePort;

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// The index of the first line holding every one of the texts, or -1.
inline int LineWith(const std::vector<std::string>& lines, std::initializer_list<std::string> texts) {
  for (size_t i = 0; i < lines.size(); ++i) {
    bool all = true;
    for (const std::string& t : texts) all = all && lines[i].find(t) != std::string::npos;
    if (all) return static_cast<int>(i);
  }
  return -1;
}

// One child process, run through env(1) so that a program name is looked up
// along the PATH given, as the administration server's launch does. Output
// goes to console.txt in the working directory.
class EngineProcess {
 public:
  ~EngineProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }

  void Start(const std::string& dir, const std::vector<std::string>& settings,
             const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"env"};
    argv.insert(argv.end(), settings.begin(), settings.end());
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);

    m_console = dir + "/console.txt";
    int out = open(m_console.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(out, 0);
    const pid_t parent = getpid();
    m_pid = fork();
    ASSERT_GE(m_pid, 0);
    if (m_pid == 0) {
      // A test that dies (a crash, a ctest timeout) takes its engines with
      // it instead of leaving them listening on their ports.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (getppid() != parent) _exit(125);
      dup2(out, 1);
      dup2(out, 2);
      if (chdir(dir.c_str()) != 0) _exit(126);
      execve("/usr/bin/env", raw.data(), environ);
      _exit(127);
    }
    close(out);
  }

  bool Running() {
    if (m_pid <= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
    m_pid = 0;
    m_status = status;
    return false;
  }

  // kill returns before a stop has taken hold: a thread of the engine that is
  // running goes on for a moment and may still answer what the test sends
  // next. A SIGSTOP is therefore waited for until every thread shows stopped.
  void Signal(int signal) {
    kill(m_pid, signal);
    if (signal == SIGSTOP) WaitFor([this] { return AllThreadsStopped(); }, kGenerousWait);
  }

  bool AllThreadsStopped() const {
    std::error_code error;
    bool any = false;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(m_pid) + "/task", error)) {
      std::ifstream file(task.path() / "stat");
      std::string stat;
      std::getline(file, stat);
      // The state follows the command name, which is in parentheses and may hold blanks.
      const size_t close = stat.rfind(')');
      if (close == std::string::npos || close + 2 >= stat.size()) continue;  // the thread has just ended
      if (stat[close + 2] != 'T' && stat[close + 2] != 't') return false;
      any = true;
    }
    return !error && any;
  }

  // The exit status, or -1 when the process did not end in time or ended by
  // a signal.
  int WaitForExit() {
    if (!WaitFor([this] { return !Running(); }, kGenerousWait)) return -1;
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
  }

  std::string Console() const { return ReadFile(m_console); }
  pid_t Pid() const { return m_pid; }
  // The resident size in KiB (/proc), 0 when it cannot be read.
  long ResidentKib() const {
    std::istringstream status(ReadFile("/proc/" + std::to_string(m_pid) + "/status"));
    for (std::string line; std::getline(status, line);)
      if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
  }

 private:
  pid_t m_pid = 0;
  int m_status = 0;
  std::string m_console;
};

}  // namespace gx::engine::test
