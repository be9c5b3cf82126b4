// The engine host as a real process: started on a temporary gx.conf as the
// administration server starts it, it loads the configured modules in
// order, goes on past the ones it cannot load, and stops on SIGTERM or
// SIGINT by Uninit-ing every module and exiting 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "engine_test_support.h"

extern char** environ;

namespace gx::engine {
namespace {

using namespace gx::engine::test;
using namespace std::chrono_literals;

constexpr auto kGenerousWait = 30s;
constexpr char kUnconfiguredId[] = "{5A3E00FE-1111-2222-3344-5566778899FE}";

// Polls until the condition holds or the limit passes.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::vector<std::string> Lines(const std::string& text) {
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
int LineWith(const std::vector<std::string>& lines, std::initializer_list<std::string> texts) {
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
    m_pid = fork();
    ASSERT_GE(m_pid, 0);
    if (m_pid == 0) {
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

  void Signal(int signal) { kill(m_pid, signal); }

  // The exit status, or -1 when the process did not end in time or ended by
  // a signal.
  int WaitForExit() {
    if (!WaitFor([this] { return !Running(); }, kGenerousWait)) return -1;
    return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : -1;
  }

  std::string Console() const { return ReadFile(m_console); }

 private:
  pid_t m_pid = 0;
  int m_status = 0;
  std::string m_console;
};

class EngineProcessTest : public ::testing::Test {
 protected:
  std::string Instance() const { return std::string(kServerRoot) + "TEST"; }

  // An instance "TEST" whose engine 0 loads the probe, the two sample
  // modules, one module whose library is missing and one whose library no
  // one names. Positions are numbers, so 10 starts after 5.
  void WriteConf() {
    const std::string missing = "libgxmissing.so";
    ConfText()
        .Key(Instance())
        .Key(Instance() + "\\ENG").Text("Main", "0")
        .Key(Instance() + "\\ENG\\0").Text("Host", "127.0.0.1").Number("Port", 0).Number("ID", 3000)
        .Key(Instance() + "\\ENGINE")
        .Text("LogFile", LogFile())
        .Text("LibraryDir", GX_TEST_LIB_DIR)
        .Text("ModuleRegistry", GX_MODULE_REGISTRY_FILE)
        .Key(Instance() + "\\MODULES")
        .Text("1", kProbeId)
        .Text("2", kInlineId)
        .Text("5", kMissingId)
        .Text("7", kUnconfiguredId)
        .Text("10", kCfdllId)
        .ClassImp(kMissingId, &missing)
        .WriteTo(m_dir.File("gx.conf"));
  }

  std::vector<std::string> Environment() const {
    return {"GX_CONF=" + m_dir.File("gx.conf"), "GX_SAMPLE_TRACE=" + TraceFile(),
            std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"};
  }

  void StartEngine(const std::string& program, const std::vector<std::string>& args) {
    WriteConf();
    m_engine.Start(m_dir.Path(), Environment(), program, args);
  }

  // Waits for the record that the engine runs; false (with the reason in the
  // failure) when the process ended first.
  bool WaitUntilRunning() {
    bool running = WaitFor(
        [this] {
          return !m_engine.Running() || ReadFile(LogFile()).find("0x8040000F") != std::string::npos;
        },
        kGenerousWait);
    if (running && m_engine.Running()) return true;
    ADD_FAILURE() << "the engine did not come up\nconsole:\n"
                  << m_engine.Console() << "\nlog:\n" << ReadFile(LogFile());
    return false;
  }

  std::string LogFile() const { return m_dir.File("engine.log"); }
  std::string TraceFile() const { return m_dir.File("trace.txt"); }

  TempDir m_dir;
  EngineProcess m_engine;
};

TEST_F(EngineProcessTest, LoadsModulesInOrderGoesOnPastMissingOnesAndStopsOnSigterm) {
  StartEngine(std::string(GX_ENGINE_BIN_DIR) + "/gxengine", {"-cset", "TEST", "-eng", "0"});
  ASSERT_TRUE(WaitUntilRunning());

  auto log = Lines(ReadFile(LogFile()));
  int probe = LineWith(log, {"0x80400003", kProbeId});
  int sampleInline = LineWith(log, {"0x80400003", kInlineId});
  int missing = LineWith(log, {"0x80400004", kMissingId, "libgxmissing.so"});
  int unconfigured = LineWith(log, {"0x80400005", kUnconfiguredId});
  int sampleCfdll = LineWith(log, {"0x80400003", kCfdllId});
  EXPECT_GE(probe, 0);
  EXPECT_LT(probe, sampleInline);
  EXPECT_LT(sampleInline, missing);
  EXPECT_LT(missing, unconfigured);
  EXPECT_LT(unconfigured, sampleCfdll);
  EXPECT_GE(LineWith(log, {"0x8040000F", "3 of 5"}), 0);

  // The first module already found every service of the engine, and the
  // request manager it registered was started after all modules.
  EXPECT_EQ(Lines(ReadFile(TraceFile())),
            (std::vector<std::string>{"probe Init IID_IGXEventLog IID_IGXModuleThread IID_IGXEventMgr "
                                      "IID_IGXModuleGDS IID_IGXModuleNLS IID_IGXBinder",
                                      "inline Init", "cfdll Init", "probe Startup"}));

  m_engine.Signal(SIGTERM);
  EXPECT_EQ(m_engine.WaitForExit(), 0) << m_engine.Console();
  auto trace = Lines(ReadFile(TraceFile()));
  ASSERT_EQ(trace.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(trace.begin() + 4, trace.end()),
            (std::vector<std::string>{"cfdll Uninit", "inline Uninit", "probe Uninit"}));
  log = Lines(ReadFile(LogFile()));
  EXPECT_GE(LineWith(log, {"0x80400009", "15"}), 0);
  EXPECT_GE(LineWith(log, {"0x8040000A"}), 0);
}

// The administration server starts engines by these names along its search
// path; each is the engine host, and SIGINT stops it as SIGTERM does.
TEST_F(EngineProcessTest, RunsUnderTheNamesTheAdministrationServerStarts) {
  for (const char* name : {"txs", "tjs", "tcs"}) {
    SCOPED_TRACE(name);
    std::remove(TraceFile().c_str());
    std::remove(LogFile().c_str());
    StartEngine(name, {"-cset", "TEST", "-eng", "0"});
    ASSERT_TRUE(WaitUntilRunning());
    m_engine.Signal(SIGINT);
    EXPECT_EQ(m_engine.WaitForExit(), 0) << m_engine.Console();
    EXPECT_EQ(Lines(ReadFile(TraceFile())).back(), "probe Uninit");
  }
}

TEST_F(EngineProcessTest, RefusesToStartWithoutItsConfigurationOrWithBadArguments) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;  // on the console
  } cases[] = {
      {{"-cset", "NOSUCH", "-eng", "0"}, 1, "0x80400002"},
      {{"-cset", "TEST", "-eng", "x"}, 2, "usage:"},
      {{"-cset", "TEST", "-port", "1"}, 2, "unknown argument '-port'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    StartEngine("gxengine", c.args);
    EXPECT_EQ(m_engine.WaitForExit(), c.status);
    EXPECT_NE(m_engine.Console().find(c.said), std::string::npos) << m_engine.Console();
  }
}

}  // namespace
}  // namespace gx::engine
