// An engine's launch: found along PATH, its arguments, directory, process
// group, log file and signal state; what fails it; and the kill of its
// group, which reaches only an unreaped child.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine_launch.h"
#include "engine_process.h"
#include "engine_test_support.h"

namespace gx::tas {
namespace {

using gx::engine::test::ReadFile;
using gx::engine::test::TempDir;
using gx::engine::test::WaitFor;

class EngineLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(m_dir.File("bin").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_dir.File("base").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(m_dir.File("logs").c_str(), 0770), 0);
    ASSERT_EQ(symlink(LAUNCH_PROBE_PATH, m_dir.File("bin/txs").c_str()), 0);
    m_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (m_dir.File("bin") + ":" + m_path).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", m_path.c_str(), 1);
    unsetenv("PROBE_GRANDCHILD");
  }
  EngineLaunch Launch() const {
    EngineLaunch launch;
    launch.exe = "txs";
    launch.instance = "CCS0";
    launch.engine = 1;
    launch.workDir = m_dir.File("base");
    launch.logFile = EngineLogPath(m_dir.File("logs"), "txs", 1, "CCS0");
    return launch;
  }
  bool Ready(const std::string& log) {
    return WaitFor([&] { return ReadFile(log).find("ready") != std::string::npos; }, std::chrono::seconds(20));
  }

  TempDir m_dir;
  std::string m_path;
};

TEST_F(EngineLaunchTest, TheEngineStartsAsItShould) {
  const EngineLaunch launch = Launch();
  EXPECT_EQ(launch.logFile, m_dir.File("logs") + "/txs_1_CCS0");
  std::string problem;
  const pid_t pid = LaunchEngine(launch, &problem);
  ASSERT_GT(pid, 0) << problem;
  ASSERT_TRUE(Ready(launch.logFile));
  const std::string log = ReadFile(launch.logFile);
  EXPECT_NE(log.find("argv: txs -cset CCS0 -eng 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("cwd: " + m_dir.File("base") + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("own group: 1"), std::string::npos);
  EXPECT_NE(log.find("SIGINT blocked: 0"), std::string::npos) << "not the mask the server blocks";
  EXPECT_NE(log.find("SIGPIPE default: 1"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(launch.logFile.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(getpgid(pid), pid);
  EXPECT_TRUE(KillEngineGroup(pid));
  int status = 0;
  EXPECT_TRUE(WaitFor([&] { return ReapEngine(pid, &status); }, std::chrono::seconds(20)));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

TEST_F(EngineLaunchTest, AMissingDirectoryIsNotEnteredAndTheLogIsAppended) {
  EngineLaunch launch = Launch();
  launch.workDir = m_dir.File("no such directory");
  { FILE* f = fopen(launch.logFile.c_str(), "w"); fputs("before\n", f); fclose(f); }
  std::string problem;
  const pid_t pid = LaunchEngine(launch, &problem);
  ASSERT_GT(pid, 0) << problem;
  ASSERT_TRUE(Ready(launch.logFile));
  char cwd[4096] = {};
  ASSERT_TRUE(getcwd(cwd, sizeof cwd));
  const std::string log = ReadFile(launch.logFile);
  EXPECT_EQ(log.rfind("before\n", 0), 0u) << "appended";
  EXPECT_NE(log.find(std::string("cwd: ") + cwd + "\n"), std::string::npos) << log;
  EXPECT_TRUE(KillEngineGroup(pid));
  EXPECT_TRUE(WaitFor([&] { return ReapEngine(pid); }, std::chrono::seconds(20)));
}

TEST_F(EngineLaunchTest, LaunchesThatFail) {
  struct Case {
    const char* what;
    void (*change)(EngineLaunch&);
  } cases[] = {
      {"a log file that cannot be opened", [](EngineLaunch& l) { l.logFile = "/nonexistent-dir/txs_1_CCS0"; }},
      {"a program not on PATH", [](EngineLaunch& l) { l.exe = "tjs"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EngineLaunch launch = Launch();
    c.change(launch);
    std::string problem;
    EXPECT_EQ(LaunchEngine(launch, &problem), -1);
    EXPECT_FALSE(problem.empty());
  }
  EXPECT_STREQ(EngineExeName(0), "txs");
  EXPECT_STREQ(EngineExeName(1000), "tjs");
  EXPECT_STREQ(EngineExeName(3000), "tcs");
  EXPECT_EQ(EngineExeName(2000), nullptr);
}

TEST_F(EngineLaunchTest, TheKillReachesTheGroupOfAnUnreapedChildOnly) {
  setenv("PROBE_GRANDCHILD", "1", 1);
  const EngineLaunch launch = Launch();
  std::string problem;
  const pid_t pid = LaunchEngine(launch, &problem);
  ASSERT_GT(pid, 0) << problem;
  ASSERT_TRUE(Ready(launch.logFile));
  const std::string log = ReadFile(launch.logFile);
  const size_t at = log.find("grandchild: ");
  ASSERT_NE(at, std::string::npos) << log;
  const pid_t grandchild = std::atoi(log.c_str() + at + 12);
  ASSERT_GT(grandchild, 0);
  ASSERT_TRUE(KillEngineGroup(pid));
  EXPECT_TRUE(WaitFor([&] { return kill(grandchild, 0) != 0; }, std::chrono::seconds(20)))
      << "the grandchild died with the group";
  ASSERT_TRUE(WaitFor([&] { return ReapEngine(pid); }, std::chrono::seconds(20)));
  EXPECT_FALSE(KillEngineGroup(pid)) << "reaped: its id may be another process's now";
  EXPECT_FALSE(KillEngineGroup(0)) << "an attached engine";
  EXPECT_FALSE(KillEngineGroup(getppid())) << "not a child";
  EXPECT_FALSE(ReapEngine(getppid()));
}

}  // namespace
}  // namespace gx::tas
