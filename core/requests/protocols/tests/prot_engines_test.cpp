// Two engines as real processes on free loopback ports, both with the
// protocol manager and a test protocol module, sharing one installation key:
// messages of several kinds both ways, an unknown kind logged without
// stopping the next message, and A's kind-8 protocol told once per broken
// connection when B is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "engine_process.h"

namespace {

using namespace gx::engine::test;

constexpr char kProtMgrId[] = "{6904C100-5062-11CF-96F4-0020AFED9A65}";
constexpr char kTestProtId[] = "{5A3E0050-1111-2222-3344-556677889950}";

class Engine {
 public:
  // Each engine's configuration lists the other as its engine 1 (a listener
  // takes connections from the installation's engines only); with
  // `connect` it connects to the other.
  Engine(const std::string& keyFile, uint16_t port, uint16_t otherPort, bool connect) {
    const std::string instance = std::string(kServerRoot) + "TEST";
    const std::string peerPort = connect ? std::to_string(otherPort) : "";
    ConfText()
        .Key(instance)
        .Key(instance + "\\ENG").Text("Main", "0")
        .Key(instance + "\\ENG\\0").Text("Host", "127.0.0.1").Number("Port", port).Number("ID", 3000)
        .Key(instance + "\\ENG\\1").Text("Host", "127.0.0.1").Number("Port", otherPort).Number("ID", 3000)
        .Key(instance + "\\HTTP").Number("Port", 0)
        .Key(instance + "\\ENGINE")
        .Text("LogFile", Log())
        .Text("LibraryDir", GX_TEST_LIB_DIR)
        .Text("ModuleRegistry", GX_MODULE_REGISTRY_FILE)
        .Key(instance + "\\MODULES").Text("1", kProtMgrId).Text("2", kTestProtId)
        .Key("SOFTWARE\\Brevanta\\Application Server\\CONN").Text("KeyFile", keyFile)
        .WriteTo(m_dir.File("gx.conf"));
    std::vector<std::string> settings{"GX_CONF=" + m_dir.File("gx.conf"), "GX_PROT_TRACE=" + m_dir.File("trace.txt"),
                                      std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"};
    if (!peerPort.empty()) settings.push_back("GX_PROT_PEER_PORT=" + peerPort);
    m_process.Start(m_dir.Path(), settings, "gxengine", {"-cset", "TEST", "-eng", "0"});
  }

  std::string Log() const { return m_dir.File("engine.log"); }
  std::vector<std::string> Trace() const { return Lines(ReadFile(m_dir.File("trace.txt"))); }
  bool Traced(const std::string& line) const {
    std::vector<std::string> lines = Trace();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  std::string Dump() const { return "console:\n" + m_process.Console() + "\nlog:\n" + ReadFile(Log()); }

  // True once the engine runs with its listener open.
  bool Listening() {
    bool up = false;
    WaitFor(
        [&] {
          std::vector<std::string> log = Lines(ReadFile(Log()));
          up = LineWith(log, {"0x8040000F"}) >= 0 && LineWith(log, {"0x80400020"}) >= 0;
          return !m_process.Running() || up;
        },
        kGenerousWait);
    return up && m_process.Running();
  }

  EngineProcess m_process;

 private:
  TempDir m_dir;
};

TEST(ProtEnginesTest, KindsFlowBothWaysAndKillingThePeerTellsKindEightOncePerConnection) {
  TempDir shared;
  const std::string keyFile = shared.File("gx.key");
  {
    std::ofstream(keyFile) << std::string(32, 'k');
  }
  ASSERT_EQ(chmod(keyFile.c_str(), 0600), 0);

  const uint16_t portOfB = FreePort(), portOfA = FreePort();
  // A sends from its module's Init, which runs before A's own listener opens;
  // a connection made before that names no engine in its hello. A starts
  // first, so its sends wait (retrying) until B listens, long after A's
  // listener opened.
  Engine a(keyFile, portOfA, portOfB, true);
  ASSERT_TRUE(a.Listening()) << a.Dump();
  Engine b(keyFile, portOfB, portOfA, false);
  ASSERT_TRUE(b.Listening()) << b.Dump();

  // B takes each kind from A, in order, past the kind nobody registered.
  ASSERT_TRUE(WaitFor([&] { return b.Traced("4 ping:2"); }, kGenerousWait)) << b.Dump() << a.Dump();
  // The kind-8 handler sees the engine A's connection proved to be.
  const std::string fromA = "8 sync:1 from 127.0.0.1:" + std::to_string(portOfA);
  EXPECT_EQ(b.Trace(), (std::vector<std::string>{"4 ping:1", "6 req:1", fromA, "4 ping:2"}));
  EXPECT_GE(LineWith(Lines(ReadFile(b.Log())), {"0x800F0003", "kind 12 "}), 0) << b.Dump();
  // and A gets B's answers on the same connection.
  ASSERT_TRUE(WaitFor([&] { return a.Traced("6 pong:2"); }, kGenerousWait)) << a.Dump();
  EXPECT_TRUE(a.Traced("6 pong:1"));
  EXPECT_FALSE(a.Traced("broken"));

  b.m_process.Signal(SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return a.Traced("broken"); }, kGenerousWait)) << a.Dump();
  std::this_thread::sleep_for(500ms);  // a second notice for the one connection would come by now
  std::vector<std::string> trace = a.Trace();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "broken"), 1) << a.Dump();
  EXPECT_TRUE(a.m_process.Running());
}

}  // namespace
