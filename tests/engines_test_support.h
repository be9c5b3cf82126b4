// A set of engine processes on loopback for the engine tests: one
// configuration naming every engine (ENG\<n> with Host, Port, ID and the
// front door's HTTP Address and Port), the modules each runs, the test
// AppLogics in the class table, and one installation key. Each engine runs
// from a directory of its own with a copy of the configuration that differs
// only in its log file.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine_number_applogic.h"
#include "engine_process.h"
#include "http_test_client.h"

namespace gx::engines::test {

using namespace gx::engine::test;

inline constexpr char kInstance[] = "TEST";
inline constexpr char kProtocolsId[] = "{6904C100-5062-11CF-96F4-0020AFED9A65}";
inline constexpr char kReqManagerId[] = "{CE021A00-8B5D-11CF-970C-0020AFED9A65}";
inline constexpr char kResultCacheId[] = "{4C52BAE1-5B90-11CF-A87B-0020AFED9A82}";
inline constexpr char kReqStepsId[] = "{CE021A20-8B5D-11CF-970C-0020AFED9A65}";
inline constexpr char kReqRemoteId[] = "{CE021A40-8B5D-11CF-970C-0020AFED9A65}";
inline constexpr char kBinderId[] = "{C51CB600-8F45-11CF-970C-0020AFED9A65}";
inline constexpr char kTestLoadBalancerId[] = "{5A3E0060-1111-2222-3344-556677889970}";

struct EngineSpec {
  uint32_t id = 3000;          // ENG\<n>\ID
  uint16_t port = 0;           // ENG\<n>\Port, the engines' connections
  uint16_t httpPort = 0;       // ENG\<n>\HTTP Port and this engine's front door
  std::vector<std::string> modules;
  bool sticky = false;         // HTTP\Sticky
  int replyTimeoutSeconds = 0;  // REQP\ReplyTimeoutSeconds (0: not set)
  std::string instance = "";   // the server instance it belongs to; empty: kInstance
  std::string host = "127.0.0.1";  // ENG\<n>\Host, and the listener's Address when not loopback
  std::vector<std::string> launcher{};  // runs gxengine (e.g. ip netns exec gx0); empty: run directly
  std::vector<std::string> environment{};  // more NAME=value for the process
  struct Number {
    std::string key;  // below the instance key, e.g. "CONN"
    std::string name;
    uint32_t value;
  };
  std::vector<Number> numbers{};  // more settings of this engine (key "ENG": the instance's ENG key)
  std::string logLevel = "";      // ENGINE\LogLevel (INFO, WARNING, ERROR); empty: the default
};

// The result cache goes before the step module, whose HTTP and peer step
// lists hold cache steps.
inline std::vector<std::string> RemoteModules() {
  return {kProtocolsId, kReqManagerId, kResultCacheId, kReqStepsId, kReqRemoteId};
}
// The synchroniser, the state tree and the sessions, in the order they load.
inline std::vector<std::string> SessionModules() {
  return {"{3D856177-CC77-1349-ADF5-0800208055C0}", "{5C888365-F32F-136F-E5C8-0800208055C0}",
          "{B4E2E549-A3A3-1373-D32D-0800208055C0}"};
}
// The id a reply's Set-Cookie gives the caller's session of `application`
// (its cookie gx_session_id_<application>), empty when none.
inline std::string SessionCookieId(const HttpResponse& r, const std::string& application) {
  const std::string header = r.Header("set-cookie");
  const std::string prefix = "gx_session_id_" + application + "=";
  if (header.rfind(prefix, 0) != 0) return "";
  return header.substr(prefix.size(), header.find(';') - prefix.size());
}
inline std::vector<std::string> BinderModules() {
  return {kProtocolsId, kReqManagerId, kResultCacheId, kReqStepsId, kReqRemoteId, kBinderId};
}

// A free port is free when it is picked: another test may take it before an
// engine listens on it. Starting again with other ports settles that.
inline constexpr int kStartAttempts = 3;

class EngineSet {
 public:
  // The key every engine proves, mode 0600: `key`, or 32 random bytes, so
  // that engines of other tests that happen to take a port of this set's
  // cannot talk to these.
  // `more` is added to every engine's configuration (class definitions ...).
  explicit EngineSet(std::vector<EngineSpec> specs, std::string key = RandomKey(), std::string more = "")
      : m_specs(std::move(specs)), m_more(std::move(more)) {
    m_keyFile = m_shared.File("gx.key");
    std::ofstream(m_keyFile) << key;
    chmod(m_keyFile.c_str(), 0600);
    for (size_t i = 0; i < m_specs.size(); ++i) m_dirs.push_back(std::make_unique<TempDir>());
    m_processes.resize(m_specs.size());
  }

  void Start(size_t n) {
    WriteConf(n);
    m_processes[n] = std::make_unique<EngineProcess>();
    std::vector<std::string> environment{"GX_CONF=" + m_dirs[n]->File("gx.conf"),
                                         std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin:/usr/sbin:/sbin"};
    const EngineSpec& spec = m_specs[n];
    environment.insert(environment.end(), spec.environment.begin(), spec.environment.end());
    std::vector<std::string> args(spec.launcher.empty() ? spec.launcher.begin() : spec.launcher.begin() + 1,
                                  spec.launcher.end());
    if (!spec.launcher.empty()) args.push_back("gxengine");
    args.insert(args.end(), {"-cset", InstanceOf(n), "-eng", std::to_string(n)});
    m_processes[n]->Start(m_dirs[n]->Path(), environment, spec.launcher.empty() ? "gxengine" : spec.launcher[0],
                          args);
  }

  // True once engine n runs with its connection listener (and its front
  // door, when it has a port) open.
  bool Running(size_t n) {
    bool up = false;
    WaitFor(
        [&] {
          std::vector<std::string> log = Lines(ReadFile(Log(n)));
          up = LineWith(log, {"0x8040000F"}) >= 0 && LineWith(log, {"0x80400020"}) >= 0 &&
               (m_specs[n].httpPort == 0 || LineWith(log, {"0x80400014", " port "}) >= 0);
          return !m_processes[n]->Running() || up;
        },
        kGenerousWait);
    return up && m_processes[n]->Running();
  }

  bool StartAll() {
    for (size_t n = 0; n < m_specs.size(); ++n) Start(n);
    bool all = true;
    for (size_t n = 0; n < m_specs.size(); ++n) all = Running(n) && all;
    return all;
  }

  static std::string RandomKey() {
    std::string key(32, '\0');
    std::ifstream("/dev/urandom").read(key.data(), key.size());
    return key;
  }

  void Kill(size_t n) {
    m_processes[n]->Signal(SIGKILL);
    m_processes[n]->WaitForExit();
  }
  void Signal(size_t n, int signal) { m_processes[n]->Signal(signal); }

  EngineProcess& Process(size_t n) { return *m_processes[n]; }
  const EngineSpec& Spec(size_t n) const { return m_specs[n]; }
  std::string Dir(size_t n) const { return m_dirs[n]->Path(); }
  std::string Log(size_t n) const { return m_dirs[n]->File("engine.log"); }
  std::string KeyFile() const { return m_keyFile; }
  std::string Dump() const {
    std::string text;
    for (size_t n = 0; n < m_specs.size(); ++n)
      text += "--- engine " + std::to_string(n) + " console:\n" +
              (m_processes[n] ? m_processes[n]->Console() : std::string()) + "\n--- log:\n" + ReadFile(Log(n));
    return text;
  }

 private:
  std::string InstanceOf(size_t n) const { return m_specs[n].instance.empty() ? kInstance : m_specs[n].instance; }

  // Every engine n is ENG\<n> of its instance; an instance's main engine is
  // its first.
  void WriteConf(size_t self) const {
    ConfText conf;
    std::vector<std::string> written;
    for (size_t n = 0; n < m_specs.size(); ++n) {
      const std::string instance = std::string(kServerRoot) + InstanceOf(n);
      if (std::find(written.begin(), written.end(), instance) == written.end()) {
        conf.Key(instance).Key(instance + "\\ENG").Text("Main", std::to_string(n));
        // Settings of the instance's ENG key go into its one section.
        for (const EngineSpec::Number& setting : m_specs[n].numbers)
          if (setting.key == "ENG") conf.Number(setting.name, setting.value);
        written.push_back(instance);
      }
    }
    for (size_t n = 0; n < m_specs.size(); ++n) {
      const std::string instance = std::string(kServerRoot) + InstanceOf(n);
      const EngineSpec& s = m_specs[n];
      conf.Key(instance + "\\ENG\\" + std::to_string(n))
          .Text("Host", s.host)
          .Number("Port", s.port)
          .Number("ID", s.id);
      if (s.host != "127.0.0.1") conf.Text("Address", s.host);
      if (s.httpPort) {
        conf.Key(instance + "\\ENG\\" + std::to_string(n) + "\\HTTP").Number("Port", s.httpPort);
        if (s.host != "127.0.0.1") conf.Text("Address", s.host);  // where the others send its clients
      }
    }
    const EngineSpec& me = m_specs[self];
    const std::string instance = std::string(kServerRoot) + InstanceOf(self);
    conf.Key(instance + "\\HTTP").Number("Port", me.httpPort).Number("Sticky", me.sticky ? 1 : 0);
    if (me.host != "127.0.0.1") conf.Text("Address", me.host);  // the front door on the engine's own address
    if (me.replyTimeoutSeconds > 0)
      conf.Key(instance + "\\REQP").Number("ReplyTimeoutSeconds", static_cast<uint32_t>(me.replyTimeoutSeconds));
    for (const EngineSpec::Number& setting : me.numbers)
      if (setting.key != "ENG") conf.Key(instance + "\\" + setting.key).Number(setting.name, setting.value);
    conf.Key(instance + "\\ENGINE")
        .Text("LogFile", Log(self))
        .Text("LibraryDir", GX_TEST_LIB_DIR)
        .Text("ModuleRegistry", GX_MODULE_REGISTRY_FILE);
    if (!me.logLevel.empty()) conf.Text("LogLevel", me.logLevel);
    conf.Key(instance + "\\MODULES");
    for (size_t i = 0; i < me.modules.size(); ++i) conf.Text(std::to_string(i + 1), me.modules[i]);
    for (auto [id, name] : {std::pair{kEngineNumberText, "EngineNumber"}, std::pair{kEngineFailsText, "EngineFails"},
                            std::pair{kEngineHoldsText, "EngineHolds"},
                            std::pair{kEngineKillsItselfText, "EngineKillsItself"},
                            std::pair{kEngineSleepsText, "EngineSleeps"}})
      conf.Key(kClassImpRoot + std::string(id) + "\\1.0")
          .Text("Name", name)
          .Text("Library", "libgxtest_engines.so")
          .Text("Application", "EngineTest")
          .Number("Type", 3000);
    conf.Key("SOFTWARE\\Brevanta\\Application Server\\CONN").Text("KeyFile", m_keyFile);
    conf.WriteTo(m_dirs[self]->File("gx.conf"));
    if (!m_more.empty()) std::ofstream(m_dirs[self]->File("gx.conf"), std::ios::app) << m_more;
  }

  std::vector<EngineSpec> m_specs;
  std::string m_more;
  TempDir m_shared;
  std::string m_keyFile;
  std::vector<std::unique_ptr<TempDir>> m_dirs;
  std::vector<std::unique_ptr<EngineProcess>> m_processes;
};

}  // namespace gx::engines::test
