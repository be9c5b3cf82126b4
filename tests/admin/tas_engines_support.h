// The administration server's objects in this process over engines that
// are real processes: tas_core's start-up runs once per test program (the
// context, the connection manager, the event log into one file), and each
// test activates its own instance CCS0 from a configuration of its own
// (InitLocal), in a directory of its own that is the engines' BasePath.
// The engines are found along PATH as txs/tcs: links to gxengine, or to the
// fake engine for misbehaviour.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "gx/gds.h"
#include "gx/test_support/server_guard.h"
#include "port_probe.h"
#include "proc_mon.h"
#include "tas_engine.h"
#include "tas_instance.h"
#include "tas_messages.h"
#include "tas_startup.h"
#include "tas_boot.h"
#include "tas_state.h"

namespace gx::tas::test {

using gx::engine::test::FreePort;
using gx::engine::test::ReadFile;
using gx::engine::test::TempDir;
using gx::engine::test::WaitFor;
using namespace std::chrono_literals;

// One engine entry of a test configuration.
struct EngineEntry {
  EngineEntry(unsigned n, uint32_t type = 0, uint16_t p = 0, int off = 0, std::string mode = "")
      : number(n), id(type), port(p), disable(off), fakeMode(std::move(mode)) {}
  unsigned number;
  uint32_t id;
  uint16_t port;  // 0: a free one
  int disable;
  std::string fakeMode;
  std::string without;  // a value left out
};

// A cluster group of the test's own (an address and port nobody else
// uses, no echo) for a tas it starts: its announcements reach no other
// test's servers.
inline std::string PrivateClusterGroup() {
  std::random_device random;
  return "[" + std::string(kRoot) + "\\Admin\\GMS\\TAS]\nMulticastAddress = \"239.78." +
         std::to_string(random() % 250 + 1) + "." + std::to_string(random() % 250 + 1) +
         "\"\nMulticastPort = " + std::to_string(FreePort()) + "\nUDPEchoPort = 0\n";
}

class TasEnginesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TasProcessState::Get().Booted());
    std::filesystem::create_directories(m_dir.File("bin"));
    // The engines run in process groups of their own, which outlive this
    // process: should it die before TearDown, the guard kills the groups of
    // the engines that run on this test's configuration.
    ASSERT_TRUE(gx::test_support::OnTestExit(
        "c='" + m_dir.File("gx.conf") + "'; for p in /proc/[0-9]*; do case \"$(cat $p/comm 2>/dev/null)\" in "
        "txs|tcs|tjs) if tr '\\0' '\\n' <$p/environ 2>/dev/null | grep -qxF \"GX_CONF=$c\"; then "
        "kill -KILL -- -${p#/proc/} 2>/dev/null || kill -KILL ${p#/proc/}; fi;; esac; done"))
        << "no guard for the engines";
    m_logStart = ReadFile(TasProcessState::Get().LogFile()).size();
  }
  void TearDown() override {
    Shut();
    // Whatever a fake left behind: its children, by the lines of its log.
    for (const auto& file : std::filesystem::directory_iterator(m_dir.File("logs"), m_noError))
      for (const std::string& line : gx::engine::test::Lines(ReadFile(file.path().string()))) {
        const size_t at = line.find(": child ");
        if (at != std::string::npos)
          KillIfEngine(std::atoi(line.c_str() + at + 8), std::atoi(line.c_str() + line.find("fake ") + 5));
      }
    for (pid_t pid : m_toKill) KillIfEngine(pid, pid);
  }

  // SIGKILL to the process group `group` when `pid` still runs as an
  // engine program in that group: a pid reaped meanwhile may already name
  // another test's process.
  static void KillIfEngine(pid_t pid, pid_t group) {
    if (pid <= 0 || group <= 0) return;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const size_t open = text.find('('), close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return;
    const std::string comm = text.substr(open + 1, close - open - 1);
    if (comm != "txs" && comm != "tcs" && comm != "tjs") return;
    if (StatField(pid, 3) != group || !Alive(pid)) return;
    ::kill(-group, SIGKILL);
  }

  // txs, tjs and tcs along PATH are `program`.
  void Engines(const std::string& program) {
    for (const char* exe : {"txs", "tjs", "tcs"}) {
      std::filesystem::remove(m_dir.File("bin/") + exe, m_noError);
      std::filesystem::create_symlink(program, m_dir.File("bin/") + exe);
    }
    setenv("PATH", (m_dir.File("bin") + ":/usr/bin:/bin").c_str(), 1);
  }

  // The settings every test configuration has: BasePath, the Admin
  // settings of engines (short waits unless `admin` says otherwise), the key.
  std::string Common(const std::vector<std::pair<std::string, unsigned long>>& admin) {
    std::ostringstream conf;
    conf << "[" << kRoot << "]\nBasePath = \"" << m_dir.Path() << "\"\n"
         << "[" << kRoot << "\\Admin]\nHost = \"localhost\"\nRedirectLogBaseDir = \"" << m_dir.File("logs") << "\"\n";
    std::vector<std::pair<std::string, unsigned long>> settings = {
        {"EngineRestartDelayMs", 200}, {"EngineBackoffStepMs", 50}, {"EngineConnRetries", 20},
        {"ReplyTimeoutSeconds", 3}};
    for (const auto& [name, value] : admin) {
      bool replaced = false;
      for (auto& s : settings)
        if (s.first == name) s.second = value, replaced = true;
      if (!replaced) settings.push_back({name, value});
    }
    for (const auto& [name, value] : settings) conf << name << " = " << value << "\n";
    for (const auto& [name, text] : m_adminTexts) conf << name << " = \"" << text << "\"\n";
    conf << "[SOFTWARE\\Brevanta\\Application Server\\CONN]\nKeyFile = \"" << TasProcessState::Get().KeyFile()
         << "\"\n";
    conf << PrivateClusterGroup();
    return conf.str();
  }

  // The configuration of one test: Common, the engine entries (ENG, Main)
  // and `more` as it stands.
  std::string Conf(const std::vector<EngineEntry>& engines, const std::string& main,
                   const std::vector<std::pair<std::string, unsigned long>>& admin, const std::string& more = "") {
    std::ostringstream conf;
    conf << Common(admin);
    conf << "[" << kRoot << "\\CCS0\\ENG]\n";
    if (!main.empty()) conf << "Main = \"" << main << "\"\n";
    for (const EngineEntry& e : engines) {
      conf << "[" << kRoot << "\\CCS0\\ENG\\" << e.number << "]\n";
      auto value = [&](const char* name, const std::string& text) {
        if (e.without != name) conf << name << " = " << text << "\n";
      };
      value("Host", "\"127.0.0.1\"");
      value("Port", std::to_string(e.port ? e.port : PortOf(e.number)));
      value("ID", std::to_string(e.id));
      value("Disable", std::to_string(e.disable));
      if (!e.fakeMode.empty()) conf << "FakeMode = \"" << e.fakeMode << "\"\n";
    }
    conf << more;
    return conf.str();
  }

  // The port of an engine number in this test (free when first asked).
  uint16_t PortOf(unsigned number) {
    while (m_ports.size() <= number) m_ports.push_back(FreePort());
    return m_ports[number];
  }

  // Writes the configuration and runs InitLocal on "-cset CCS0".
  bool Activate(const std::string& conf) {
    m_conf = m_dir.File("gx.conf");
    std::ofstream(m_conf) << conf;
    setenv("GX_CONF", m_conf.c_str(), 1);
    GXGDSSetConfigFile(m_conf.c_str());
    GXGDSOpenKey(kRoot, g_tas.keyServer.put());
    GXGDSOpenKey((std::string(kRoot) + "\\Admin").c_str(), g_tas.keyAdmin.put());
    g_tas.stopping = false;
    ReadSettings(SettingPhase::kCommon, g_tas.keyServer.get(), g_tas.keyAdmin.get(), &g_tas.settings);
    BeforeInstances();
    char a0[] = "tas", a1[] = "-cset", a2[] = "CCS0";
    char* argv[] = {a0, a1, a2, nullptr};
    m_active = true;
    return InitLocal(3, argv);
  }
  // What a test does once the settings are read, before InitLocal.
  virtual void BeforeInstances() {}
  void Shut() {
    if (!m_active) return;
    for (GXTES* instance : g_tas.instances)
      if (instance)
        for (GXEng* engine : instance->Engines()) {
          if (engine->LaunchPid() > 0) m_toKill.push_back(engine->LaunchPid());
          engine->Release();
        }
    ShutLocal();
    m_active = false;
  }

  GXTES* Instance() { return g_tas.instances.empty() ? nullptr : g_tas.instances[0]; }
  // The engine of that number, with a reference held by the test.
  GXPtr<GXEng> Engine(unsigned number) {
    GXPtr<GXEng> engine;
    if (GXTES* instance = Instance()) *engine.put() = instance->GetEngine(number);
    return engine;
  }

  // The log since this test began.
  std::string Log() const { return ReadFile(TasProcessState::Get().LogFile()).substr(m_logStart); }
  bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
  bool WaitLogged(const std::string& text, std::chrono::seconds limit = 30s) const {
    return WaitFor([&] { return Logged(text); }, limit);
  }
  static std::string Id(unsigned long id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", id);
    return text;
  }
  // The number of lines holding every text.
  size_t Count(std::initializer_list<std::string> texts) const {
    size_t n = 0;
    for (const std::string& line : gx::engine::test::Lines(Log())) {
      bool all = true;
      for (const std::string& t : texts) all = all && line.find(t) != std::string::npos;
      n += all;
    }
    return n;
  }
  // The engine's own output (its log file of the launch).
  std::string EngineLog(const char* exe, unsigned number) const {
    return ReadFile(m_dir.File("logs/") + exe + "_" + std::to_string(number) + "_CCS0");
  }

  static bool Alive(pid_t pid) {
    if (pid <= 0) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const size_t close = text.rfind(')');
    return close != std::string::npos && text.size() > close + 2 && text[close + 2] != 'Z';
  }
  // Field n of /proc/<pid>/stat after the command (3: state is 1).
  static long StatField(pid_t pid, int n) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    for (int i = 1; i <= n && rest >> field; ++i) {
    }
    return std::atol(field.c_str());
  }

  TempDir m_dir;
  std::error_code m_noError;
  std::string m_conf;
  std::vector<uint16_t> m_ports;
  std::vector<pid_t> m_toKill;
  std::vector<std::pair<std::string, std::string>> m_adminTexts;  // more texts of the Admin key
  size_t m_logStart = 0;
  bool m_active = false;
};

}  // namespace gx::tas::test
