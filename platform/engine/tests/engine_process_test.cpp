// The engine host as a real process: started on a temporary gx.conf as the
// administration server starts it, it loads the configured modules in
// order, goes on past the ones it cannot load, and stops on SIGTERM or
// SIGINT by Uninit-ing every module and exiting 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine_process.h"

namespace gx::engine {
namespace {

using namespace gx::engine::test;

constexpr char kUnconfiguredId[] = "{5A3E00FE-1111-2222-3344-5566778899FE}";
constexpr char kFailingId[] = "{5A3E0011-1111-2222-3344-556677889911}";

class EngineProcessTest : public ::testing::Test {
 protected:
  std::string Instance() const { return std::string(kServerRoot) + "TEST"; }

  // An instance "TEST" whose engine 0 loads the probe, the two sample
  // modules, one module whose library is missing and one whose library no
  // one names, then m_moreModules. Positions are numbers, so 10 starts after 5.
  void WriteConf() {
    const std::string missing = "libgxmissing.so";
    ConfText conf;
    conf.Key(Instance())
        .Key(Instance() + "\\ENG").Text("Main", "0")
        .Key(Instance() + "\\ENG\\0").Text("Host", "127.0.0.1").Number("Port", 0).Number("ID", 3000)
        .Key(Instance() + "\\HTTP").Number("Port", 0)  // no fixed port: tests run side by side
        .Key(Instance() + "\\ENGINE")
        .Text("LogFile", LogFile())
        .Text("LibraryDir", GX_TEST_LIB_DIR)
        .Text("ModuleRegistry", GX_MODULE_REGISTRY_FILE)
        .Key(Instance() + "\\MODULES")
        .Text("1", kProbeId)
        .Text("2", kInlineId)
        .Text("5", kMissingId)
        .Text("7", kUnconfiguredId)
        .Text("10", kCfdllId);
    for (const auto& [position, classId] : m_moreModules) conf.Text(position, classId);
    conf.ClassImp(kMissingId, &missing).WriteTo(m_dir.File("gx.conf"));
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
  std::vector<std::pair<std::string, std::string>> m_moreModules;  // position, class id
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

  // The first module already found every service of the engine, its
  // FinishInit came once after every module's Init, and the request manager
  // it registered was started after all modules.
  EXPECT_EQ(Lines(ReadFile(TraceFile())),
            (std::vector<std::string>{"probe Init IID_IGXEventLog IID_IGXModuleThread IID_IGXEventMgr "
                                      "IID_IGXModuleGDS IID_IGXModuleNLS IID_IGXBinder",
                                      "inline Init", "cfdll Init", "probe FinishInit", "probe Startup"}));
  // An engine that binds no Java class has no Java VM loaded.
  const std::string maps = ReadFile("/proc/" + std::to_string(m_engine.Pid()) + "/maps");
  EXPECT_NE(maps.find("libgxjvm.so"), std::string::npos) << "the maps were read";
  EXPECT_EQ(maps.find("libjvm.so"), std::string::npos);

  m_engine.Signal(SIGTERM);
  EXPECT_EQ(m_engine.WaitForExit(), 0) << m_engine.Console();
  auto trace = Lines(ReadFile(TraceFile()));
  ASSERT_EQ(trace.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(trace.begin() + 5, trace.end()),
            (std::vector<std::string>{"cfdll Uninit", "inline Uninit", "probe Uninit"}));
  log = Lines(ReadFile(LogFile()));
  EXPECT_GE(LineWith(log, {"0x80400009", "15"}), 0);
  EXPECT_GE(LineWith(log, {"0x8040000A"}), 0);
}

// A module whose start fails (one on the module base without a name) is
// named in the log by its class id and not counted as started.
TEST_F(EngineProcessTest, AModuleThatFailsToStartIsNamedAndNotCounted) {
  m_moreModules.push_back({"11", kFailingId});
  StartEngine(std::string(GX_ENGINE_BIN_DIR) + "/gxengine", {"-cset", "TEST", "-eng", "0"});
  ASSERT_TRUE(WaitUntilRunning());
  const auto log = Lines(ReadFile(LogFile()));
  EXPECT_GE(LineWith(log, {"0x8040002C", kFailingId, "0x80240008"}), 0) << ReadFile(LogFile());
  EXPECT_LT(LineWith(log, {"0x80400003", kFailingId}), 0) << "counted as loaded";
  EXPECT_GE(LineWith(log, {"0x8040000F", "3 of 6"}), 0) << ReadFile(LogFile());
  m_engine.Signal(SIGTERM);
  EXPECT_EQ(m_engine.WaitForExit(), 0) << m_engine.Console();
}

// A class listed again starts no second module: its Init ran once, the
// repeat is a warning and not counted as a configured module.
TEST_F(EngineProcessTest, AModuleListedAgainStartsOnce) {
  m_moreModules = {{"11", kInlineId}, {"12", kProbeId}};
  StartEngine(std::string(GX_ENGINE_BIN_DIR) + "/gxengine", {"-cset", "TEST", "-eng", "0"});
  ASSERT_TRUE(WaitUntilRunning());

  auto log = Lines(ReadFile(LogFile()));
  EXPECT_GE(LineWith(log, {"0x80400029", kInlineId}), 0);
  EXPECT_GE(LineWith(log, {"0x80400029", kProbeId}), 0);
  EXPECT_GE(LineWith(log, {"0x8040000F", "3 of 5"}), 0);
  auto trace = Lines(ReadFile(TraceFile()));
  ASSERT_EQ(trace.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(trace.begin() + 1, trace.end()),
            (std::vector<std::string>{"inline Init", "cfdll Init", "probe FinishInit", "probe Startup"}));
  m_engine.Signal(SIGTERM);
  EXPECT_EQ(m_engine.WaitForExit(), 0) << m_engine.Console();
}

// Log rotation moves the file away and sends SIGHUP: the engine goes on in
// a new file under the configured name and leaves the moved one alone.
TEST_F(EngineProcessTest, SighupReopensTheLogFileThatRotationMovedAway) {
  StartEngine(std::string(GX_ENGINE_BIN_DIR) + "/gxengine", {"-cset", "TEST", "-eng", "0"});
  ASSERT_TRUE(WaitUntilRunning());
  const std::string rotated = m_dir.File("engine.log.1");
  ASSERT_EQ(std::rename(LogFile().c_str(), rotated.c_str()), 0);

  m_engine.Signal(SIGHUP);
  EXPECT_TRUE(WaitFor([this] { return ReadFile(LogFile()).find("0x8040001D") != std::string::npos; },
                      kGenerousWait))
      << m_engine.Console();
  m_engine.Signal(SIGTERM);
  EXPECT_EQ(m_engine.WaitForExit(), 0) << m_engine.Console();
  EXPECT_GE(LineWith(Lines(ReadFile(LogFile())), {"0x8040000A"}), 0);  // the stop went to the new file
  const std::vector<std::string> old = Lines(ReadFile(rotated));
  EXPECT_GE(LineWith(old, {"0x8040000F"}), 0);
  EXPECT_LT(LineWith(old, {"0x8040000A"}), 0);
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

// The soft core file limit of a running process, as /proc shows it to anyone.
std::string CoreLimit(pid_t pid) {
  for (const std::string& line : Lines(ReadFile("/proc/" + std::to_string(pid) + "/limits")))
    if (line.rfind("Max core file size", 0) == 0) {
      std::istringstream fields(line.substr(std::strlen("Max core file size")));
      std::string soft;
      fields >> soft;
      return soft;
    }
  return "";
}

// The engine holds the installation key: it writes no core file unless
// GX_CORE_FILES=1 asks for them. It is started with core files on, as a
// shell with "ulimit -c unlimited" would start it.
TEST_F(EngineProcessTest, TheEngineWritesNoCoreFileUnlessAskedTo) {
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_CORE, &before), 0);
  rlimit on = before;
  on.rlim_cur = on.rlim_max;
  struct Case {
    const char* coreFiles;  // GX_CORE_FILES, null: unset
    bool guarded;
  } cases[] = {{nullptr, true}, {"1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coreFiles ? c.coreFiles : "(unset)");
    std::remove(LogFile().c_str());
    WriteConf();
    std::vector<std::string> environment = Environment();
    if (c.coreFiles) environment.push_back(std::string("GX_CORE_FILES=") + c.coreFiles);
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's runtime sets the core limit to 0 itself at
    // start unless told not to; the engine's own choice is what is checked.
    environment.push_back("ASAN_OPTIONS=disable_coredump=0");
#elif defined(__SANITIZE_THREAD__)
    // So does the thread sanitizer's (told with the options it runs with).
    const char* tsan = std::getenv("TSAN_OPTIONS");
    environment.push_back(std::string("TSAN_OPTIONS=") + (tsan ? tsan : "") + " disable_coredump=0");
#endif
    ASSERT_EQ(setrlimit(RLIMIT_CORE, &on), 0);
    m_engine.Start(m_dir.Path(), environment, std::string(GX_ENGINE_BIN_DIR) + "/gxengine",
                   {"-cset", "TEST", "-eng", "0"});
    setrlimit(RLIMIT_CORE, &before);
    ASSERT_TRUE(WaitUntilRunning());
    const std::string started = on.rlim_cur == RLIM_INFINITY ? "unlimited" : std::to_string(on.rlim_cur);
    EXPECT_EQ(CoreLimit(m_engine.Pid()), c.guarded ? "0" : started);
    m_engine.Signal(SIGTERM);
    EXPECT_EQ(m_engine.WaitForExit(), 0) << m_engine.Console();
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

// A stop signal while the engine starts is taken before the next start-up
// step: the modules started are stopped, the engine never reports itself
// running, and it exits as on a stop.
TEST_F(EngineProcessTest, AStopSignalWhileStartingStopsBeforeTheNextStep) {
  WriteConf();
  const std::string go = m_dir.File("go");
  std::vector<std::string> environment = Environment();
  environment.push_back("GX_PROBE_HOLD=" + go);
  m_engine.Start(m_dir.Path(), environment, std::string(GX_ENGINE_BIN_DIR) + "/gxengine",
                 {"-cset", "TEST", "-eng", "0"});
  ASSERT_TRUE(WaitFor([&] { return ReadFile(TraceFile()).find("probe holding") != std::string::npos; },
                      kGenerousWait))
      << m_engine.Console();
  m_engine.Signal(SIGTERM);
  std::ofstream(go) << "go\n";
  EXPECT_EQ(m_engine.WaitForExit(), 0) << m_engine.Console();
  const std::vector<std::string> log = Lines(ReadFile(LogFile()));
  EXPECT_GE(LineWith(log, {"0x80400026", "15"}), 0) << ReadFile(LogFile());
  EXPECT_LT(LineWith(log, {"0x8040000F"}), 0) << "reported itself running";
  EXPECT_EQ(Lines(ReadFile(TraceFile())).back(), "probe Uninit");
}

// A damaged file would have the engine run on what parsed (a cut file on the
// default port): it does not start, and its log says where the file is bad.
TEST_F(EngineProcessTest, RefusesToStartOnADamagedConfigurationNamingFileAndLine) {
  WriteConf();
  const std::string conf = ReadFile(m_dir.File("gx.conf"));
  const auto badLine = std::count(conf.begin(), conf.end(), '\n') + 1;
  std::ofstream(m_dir.File("gx.conf"), std::ios::app) << "Broken line\n";
  m_engine.Start(m_dir.Path(), Environment(), std::string(GX_ENGINE_BIN_DIR) + "/gxengine",
                 {"-cset", "TEST", "-eng", "0"});
  EXPECT_EQ(m_engine.WaitForExit(), 1) << m_engine.Console();
  const std::vector<std::string> log = Lines(ReadFile(LogFile()));
  EXPECT_GE(LineWith(log, {"0x80400025", "gx.conf:" + std::to_string(badLine) + ": "}), 0)
      << ReadFile(LogFile());
  EXPECT_LT(LineWith(log, {"0x8040000F"}), 0) << "reported itself running";
}

// A file caught while being written (its last line without a line end: a
// number cut short reads as a number) and a missing file are refused at
// start, each named in the log.
TEST_F(EngineProcessTest, RefusesToStartOnAFileCaughtHalfWrittenOrMissing) {
  struct Case {
    const char* what;
    bool cut;  // else: no file at all
    std::string said;
  } cases[] = {
      {"a port cut short", true, ": the last line has no line end"},
      {"no file", false, "0x8040002A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove(LogFile().c_str());
    WriteConf();
    const std::string conf = ReadFile(m_dir.File("gx.conf"));
    if (c.cut) {
      std::ofstream(m_dir.File("gx.conf"), std::ios::trunc) << conf << "[" << Instance() << "\\CONN]\nMaxMessageBytes = 23";
    } else {
      std::remove(m_dir.File("gx.conf").c_str());
    }
    m_engine.Start(m_dir.Path(), Environment(), std::string(GX_ENGINE_BIN_DIR) + "/gxengine",
                   {"-cset", "TEST", "-eng", "0"});
    EXPECT_EQ(m_engine.WaitForExit(), 1) << m_engine.Console();
    const std::string said = m_engine.Console() + ReadFile(LogFile());
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(said.find("0x8040000F"), std::string::npos) << "reported itself running";
  }
}

}  // namespace
}  // namespace gx::engine
