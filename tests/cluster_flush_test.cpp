// Two server instances on loopback, each an engine with the sample
// application, the result cache and engine administration, both listed for
// Hello under its ClassDef key together with a server nobody runs. A purge of
// Hello on A (left by the PurgeHello AppLogic) reaches B, which runs Hello
// again instead of answering from its cache; the unreachable server is
// logged on A; B, which received the purge, passes nothing on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine_process.h"
#include "http_test_client.h"

namespace {

using namespace gx::engine::test;

constexpr char kHelloId[] = "{7E11A001-5A3E-4B1D-9C00-00000000A001}";
constexpr char kPurgeId[] = "{7E11A0F1-5A3E-4B1D-9C00-0000000000F1}";
constexpr char kAdminCliId[] = "{77ACE694-9B78-1394-8095-0800208055C0}";
constexpr char kClassDefRoot[] = "SOFTWARE\\Brevanta\\Application Server\\ClassDef\\";

// The example's configuration with this instance's own ports, log and
// template directory, the administration client last in the start-up order
// (after the protocol manager and the request manager), and the shared
// installation key.
std::string InstanceConf(const std::string& logFile, uint16_t enginePort, const std::string& keyFile) {
  std::istringstream in(ReadFile(std::string(GX_EXAMPLE_DIR) + "/gx.conf"));
  std::ostringstream out;
  std::string line, section;
  auto endsWith = [](const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  };
  while (std::getline(in, line)) {
    if (!line.empty() && line.front() == '[') section = line;
    if (endsWith(section, "\\HTTP]") && line.rfind("Port ", 0) == 0) line = "Port = 0";
    if (endsWith(section, "\\ENG\\0]") && line.rfind("Port ", 0) == 0) line = "Port = " + std::to_string(enginePort);
    if (endsWith(section, "\\ENGINE]") && line.rfind("LogFile ", 0) == 0)
      line = "LogFile = \"" + logFile + "\"\nLogLevel = \"INFO\"";
    if (endsWith(section, "\\TEMPLATE]") && line.rfind("PATH ", 0) == 0)
      line = std::string("PATH = \"") + GX_EXAMPLE_DIR + "/templates\"";
    if (endsWith(section, "\\MODULES]") && line.rfind("1 ", 0) == 0)
      line += std::string("\n99 = \"") + kAdminCliId + "\"";
    out << line << "\n";
  }
  out << "[SOFTWARE\\Brevanta\\Application Server\\CONN]\nKeyFile = \"" << keyFile << "\"\n"
      << "[" << kClassImpRoot << kPurgeId << "\\1.0]\n"
      << "Name = \"PurgeHello\"\nLibrary = \"libgxtest_purgehello.so\"\nApplication = \"HelloApp\"\nType = 1\n";
  return out.str();
}

class Instance {
 public:
  explicit Instance(const std::string& keyFile) : m_enginePort(FreePort()), m_keyFile(keyFile) {}
  void Start(const std::string& classDef) {
    std::ofstream(m_dir.File("gx.conf")) << InstanceConf(Log(), m_enginePort, m_keyFile) << classDef;
    m_process.Start(m_dir.Path(),
                    {"GX_CONF=" + m_dir.File("gx.conf"), std::string("PATH=") + GX_ENGINE_BIN_DIR + ":/usr/bin:/bin"},
                    "gxengine", {});
  }
  bool Up() {
    std::string listening;
    WaitFor(
        [&] {
          const std::vector<std::string> log = Lines(ReadFile(Log()));
          const int line = LineWith(log, {"0x80400014", " port "});
          if (LineWith(log, {"0x8040000F"}) >= 0 && line >= 0) listening = log[line];
          return !m_process.Running() || !listening.empty();
        },
        kGenerousWait);
    if (listening.empty() || !m_process.Running()) return false;
    m_httpPort = static_cast<uint16_t>(std::stoul(listening.substr(listening.rfind(" port ") + 6)));
    return true;
  }
  HttpResponse Get(const std::string& target) {
    TestHttpClient client(m_httpPort);
    client.Send(HttpRequestText("GET", target));
    return client.Read();
  }
  int Runs() {
    HttpResponse r = Get("/HelloRuns");
    if (r.status != 200 || r.body.rfind("runs=", 0) != 0) return -1;
    return std::stoi(r.body.substr(5));
  }
  std::string Log() const { return m_dir.File("engine.log"); }
  std::string Dump() const { return "console:\n" + m_process.Console() + "\nlog:\n" + ReadFile(Log()); }
  uint16_t EnginePort() const { return m_enginePort; }

 private:
  TempDir m_dir;
  EngineProcess m_process;
  uint16_t m_enginePort;
  uint16_t m_httpPort = 0;
  std::string m_keyFile;
};

TEST(ClusterFlushTest, APurgeOnOneServerPurgesTheOthersAndIsNotPassedOnAgain) {
  TempDir shared;
  const std::string keyFile = shared.File("gx.key");
  {
    std::ofstream(keyFile) << std::string(32, 'f');
  }
  ASSERT_EQ(chmod(keyFile.c_str(), 0600), 0);

  Instance a(keyFile), b(keyFile);
  const uint16_t nobody = FreePort();
  // Every server that runs Hello, as the administration server lists them.
  std::ostringstream classDef;
  classDef << "[" << kClassDefRoot << kHelloId << "\\GDS]\n";
  for (const std::string& server : {"localhost:" + std::to_string(a.EnginePort()),
                                    "localhost:" + std::to_string(b.EnginePort()),
                                    "localhost:" + std::to_string(nobody),
                                    "127.0.0.1:" + std::to_string(b.EnginePort()),  // never sent to
                                    std::string("nocolon")})
    classDef << server << " = 1\n";
  b.Start(classDef.str());
  a.Start(classDef.str());
  ASSERT_TRUE(b.Up()) << b.Dump();
  ASSERT_TRUE(a.Up()) << a.Dump();

  // B runs Hello once and answers the repeat from its cache.
  ASSERT_EQ(b.Get("/Hello?name=Ann&rows=1").status, 200) << b.Dump();
  ASSERT_EQ(b.Get("/Hello?name=Ann&rows=1").status, 200);
  ASSERT_EQ(b.Runs(), 1);

  // The purge on A reaches B: the same request runs Hello there again.
  HttpResponse purged = a.Get("/PurgeHello");
  ASSERT_EQ(purged.status, 200) << purged.body << a.Dump();
  EXPECT_EQ(purged.body, "purged\n");
  const bool ranAgain = WaitFor(
      [&] { return b.Get("/Hello?name=Ann&rows=1").status == 200 && b.Runs() == 2; }, kGenerousWait);
  EXPECT_TRUE(ranAgain) << "B runs " << b.Runs() << "\n" << a.Dump() << b.Dump();

  // A logged the server it could not reach, by its address and port.
  const std::string unreachable = "host 2130706433, port " + std::to_string(nobody);
  EXPECT_TRUE(WaitFor([&] { return LineWith(Lines(ReadFile(a.Log())), {"0x80110008", unreachable}) >= 0; },
                      kGenerousWait))
      << a.Dump();
  // B carried out the purge it received without passing it on: it never
  // tried the unreachable server.
  EXPECT_EQ(LineWith(Lines(ReadFile(b.Log())), {"0x80110008"}), -1) << b.Dump();
}

}  // namespace
