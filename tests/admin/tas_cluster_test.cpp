// Two administration servers of one cluster, each the program tas in a
// network namespace of its own (gx0 at 10.203.7.10, gx1 at 10.203.7.11,
// inside the private namespace of tests/netns_run), each over two gxengine
// processes of its own instance (CCS0 on A, CCS1 on B) on its address,
// sharing one key file and a private multicast group. This process, on the
// bridge at 10.203.7.1, sends requests over connections that prove the key.
#include <random>

#include "cluster_test_support.h"
#include "gx/admin_wire.h"
#include "gx/bigendian.h"
#include "tas_requests_support.h"
#include "tls_certificate.h"

namespace gx::tas::test {
namespace {

using gx::cluster::test::AddressOf;
using gx::cluster::test::ClusterRefused;
using gx::cluster::test::HostOf;
using gx::engine::test::EngineProcess;
using gx::engine::test::FreePort;
using gx::engine::test::ReadFile;
using gx::engine::test::TempDir;
using gx::engine::test::WaitFor;
using namespace std::chrono_literals;

constexpr char kVersionKey[] = "SOFTWARE\\Brevanta\\Application Server\\4.0";

// One administration server: its directory, configuration and process.
struct Node {
  TempDir dir;
  std::string host, instance, keyFile;
  int netns = -1;  // -1: this process's namespace
  uint16_t adminPort = FreePort(), enginePorts[2] = {FreePort(), FreePort()};
  std::vector<std::pair<std::string, unsigned long>> admin;  // more Admin numbers
  EngineProcess tas;

  uint32_t Address() const { return AddressOf(host); }

  void Write(const std::string& group, uint16_t groupPort) {
    std::filesystem::create_directories(dir.File("bin"));
    for (const char* exe : {"txs", "tcs"}) {
      std::filesystem::remove(dir.File("bin/") + exe);
      std::filesystem::create_symlink(std::string(GX_ENGINE_BIN_DIR) + "/gxengine", dir.File("bin/") + exe);
    }
    MakeCertificate(dir, "tls", host);
    std::ostringstream conf;
    conf << "[" << kVersionKey << "]\nBasePath = \"" << dir.Path() << "\"\n"
         << "[" << kVersionKey << "\\Admin]\nHost = \"" << host << "\"\nPort = " << adminPort
         << "\nRedirectLogBaseDir = \"" << dir.File("logs") << "\"\nTlsCertificateFile = \"" << dir.File("tls.pem")
         << "\"\nTlsKeyFile = \"" << dir.File("tls.key") << "\"\nReplyTimeoutSeconds = 10\nEngineRestartDelayMs = 200\n"
         << "EngineBackoffStepMs = 100\nEngineConnRetries = 40\nLogRequests = 1\n";
    for (const auto& [name, value] : admin) conf << name << " = " << value << "\n";
    conf << "[SOFTWARE\\Brevanta\\Application Server\\CONN]\nKeyFile = \"" << keyFile << "\"\n"
         << "[" << kVersionKey << "\\Admin\\GMS\\TAS]\nMulticastAddress = \"" << group
         << "\"\nMulticastPort = " << groupPort << "\nUDPEchoPort = 0\n";
    // The instance's engines: the administration client and the test
    // module (id 38, which counts its re-initialisations) beside the
    // request pipeline; no front door.
    const std::string key = std::string(kVersionKey) + "\\" + instance;
    conf << "[" << key << "\\ENG]\nMain = \"0\"\n[" << key << "\\HTTP]\nEnabled = 0\n[" << key
         << "\\ENGINE]\nLibraryDir = \"" << GX_TEST_LIB_DIR << "\"\nModuleRegistry = \"" << GX_MODULE_REGISTRY_FILE
         << "\"\n[" << key << "\\MODULES]\n";
    const char* modules[] = {"{6904C100-5062-11CF-96F4-0020AFED9A65}", "{CE021A00-8B5D-11CF-970C-0020AFED9A65}",
                             "{4C52BAE1-5B90-11CF-A87B-0020AFED9A82}", "{CE021A20-8B5D-11CF-970C-0020AFED9A65}",
                             "{CE021A60-8B5D-11CF-970C-0020AFED9A65}", "{77ACE694-9B78-1394-8095-0800208055C0}",
                             "{5A3E0060-1111-2222-3344-556677889960}"};
    for (size_t m = 0; m < std::size(modules); ++m) conf << m + 1 << " = \"" << modules[m] << "\"\n";
    for (unsigned n = 0; n < 2; ++n)
      conf << "[" << key << "\\ENG\\" << n << "]\nHost = \"" << host << "\"\nAddress = \"" << host
           << "\"\nPort = " << enginePorts[n] << "\nID = " << (n ? 3000 : 0) << "\nDisable = 0\n[" << key
           << "\\ENG\\" << n << "\\ENGINE]\nLogFile = \"" << EngineLog(n) << "\"\n";
    std::ofstream(dir.File("gx.conf")) << conf.str();
  }
  bool Start() {
    std::vector<std::string> args;
    std::string program = TAS_PATH;
    if (netns >= 0) {
      program = "/usr/sbin/ip";
      args = {"netns", "exec", "gx" + std::to_string(netns), TAS_PATH};
    }
    args.insert(args.end(), {"-cset", instance});
    tas.Start(dir.Path(), {"GX_CONF=" + dir.File("gx.conf"), "PATH=" + dir.File("bin") + ":/usr/bin:/bin"}, program,
              args);
    return WaitFor([&] { return Logged("0x801F001E"); }, 30s);
  }
  bool Logged(const std::string& text) const { return tas.Console().find(text) != std::string::npos; }
  // Lines of the console that hold every text.
  size_t Count(std::initializer_list<std::string> texts) const {
    size_t n = 0;
    for (const std::string& line : gx::engine::test::Lines(tas.Console())) {
      bool all = true;
      for (const std::string& t : texts) all = all && line.find(t) != std::string::npos;
      n += all;
    }
    return n;
  }
  std::vector<uint8_t> Instance() const { return Payload().u32(Address()).u32(enginePorts[0]); }
  std::string EngineLog(unsigned number) const { return dir.File("engine" + std::to_string(number) + ".log"); }
  // The engines that still run in this node's namespace: tas's children
  // in their own process groups, which a failed test may leave behind.
  void KillEngines() const {
    if (netns < 0) return;
    const std::string out = dir.File("pids");
    std::system(("ip netns pids gx" + std::to_string(netns) + " > " + out + " 2>/dev/null").c_str());
    for (const std::string& line : gx::engine::test::Lines(ReadFile(out)))
      if (const pid_t pid = std::atoi(line.c_str()); pid > 0) ::kill(pid, SIGKILL);
  }
};

// A request to an administration server over a key-proven connection: the
// whole reply as it came (prefix and data).
class Client {
 public:
  explicit Client(const std::string& keyFile) : m_side(KeyOf(keyFile)) {}
  std::vector<uint8_t> Call(const Node& node, uint16_t command, const std::vector<uint8_t>& payload) {
    GXPtr<IGXConn> conn;
    unsigned short made = 0;
    if (m_side.manager->MakeConn(node.Address(), node.adminPort, conn.put(), &made) != GX_OK || !conn) return {};
    GXPtr<IGXBuffer> buffer = RequestBuffer(payload);
    GXPtr<IGXEvent> event;
    if (conn->SendBufferRequest(0x04010000u | command, buffer.get(), event.put()) != GX_OK) return {};
    GXPtr<IGXBuffer> reply;
    const HRESULT hr = conn->GetNextBuffer(event.get(), 20000, reply.put(), nullptr);
    if ((hr != GX_OK && hr != GXCONN_S_LAST) || !reply) return {};
    const auto* p = static_cast<const uint8_t*>(reply->GetAddress());
    return std::vector<uint8_t>(p, p + reply->GetSize());
  }
  // The status byte and the data behind the prefix.
  static uint8_t Status(const std::vector<uint8_t>& reply, std::vector<uint8_t>* data = nullptr,
                        std::string* text = nullptr) {
    uint8_t status = 0xFF;
    char buffer[256] = {};
    const unsigned long prefix = GXCheckOutPrefix(reply.data(), static_cast<unsigned long>(reply.size()), &status,
                                                  buffer, sizeof buffer);
    if (!prefix) return 0xFF;
    if (data) data->assign(reply.begin() + prefix, reply.end());
    if (text) *text = buffer;
    return status;
  }

 private:
  static std::vector<uint8_t> KeyOf(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }
  gx::conn::test::Side m_side;
};

class TasClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = ClusterRefused();
    if (!why.empty()) GTEST_SKIP() << why;
    std::random_device random;
    m_group = "239.77." + std::to_string(random() % 250 + 1) + "." + std::to_string(random() % 250 + 1);
    m_groupPort = FreePort();
    m_keyFile = m_dir.File("gx.key");
    std::string key(32, '\0');
    for (char& c : key) c = static_cast<char>('a' + random() % 26);
    std::ofstream(m_keyFile) << key;
    chmod(m_keyFile.c_str(), 0600);
    for (size_t n = 0; n < 2; ++n) {
      gx::cluster::test::MakeNetns(n, &m_failures);
      m_nodes[n].host = HostOf(n);
      m_nodes[n].instance = "CCS" + std::to_string(n);
      m_nodes[n].keyFile = m_keyFile;
      m_nodes[n].netns = static_cast<int>(n);
    }
    ASSERT_TRUE(m_failures.empty()) << m_failures;
  }
  void TearDown() override {
    for (Node& node : m_nodes) Stop(node);
    for (Node& node : m_nodes) node.KillEngines();
    for (size_t n = 0; n < 2; ++n) gx::cluster::test::RemoveNetns(n);
  }
  static void Stop(Node& node) {
    if (!node.tas.Running()) return;
    node.tas.Signal(SIGINT);
    node.tas.WaitForExit();
  }
  bool Start(Node& node) {
    node.Write(m_group, m_groupPort);
    return node.Start();
  }
  // Until `command` at `via` for an instance of the other node succeeds.
  bool Reaches(Client& client, const Node& via, uint16_t command, const std::vector<uint8_t>& payload,
               std::vector<uint8_t>* reply) {
    return WaitFor(
        [&] {
          *reply = client.Call(via, command, payload);
          return Client::Status(*reply) == 0;
        },
        30s);
  }
  std::string Dump() const {
    std::string text;
    for (const Node& node : m_nodes)
      text += "--- " + node.instance + ":\n" + node.tas.Console() + "--- engine 0:\n" + ReadFile(node.EngineLog(0)) +
              "--- engine 1:\n" + ReadFile(node.EngineLog(1));
    return text;
  }

  TempDir m_dir;
  std::string m_group, m_keyFile, m_failures;
  uint16_t m_groupPort = 0;
  Node m_nodes[2];
  Node& A() { return m_nodes[0]; }
  Node& B() { return m_nodes[1]; }
};

std::vector<uint8_t> RunStatusEng(const Node& node) {
  return Payload().u8(70).bytes(node.Instance()).u16(0);
}
// GETSTATS of the request manager (11) on every engine of the instance:
// requests created (20) and alive (30).
std::vector<uint8_t> GetStats(const Node& node) {
  return Payload().u16(11).u8(40).bytes(node.Instance()).u16(2).u16(20).u16(30);
}
// A GETSTATS reply's data with its values left out: the count and, per
// engine, the instance's address and the engine's number.
std::vector<uint8_t> WithoutValues(const std::vector<uint8_t>& data) {
  std::vector<uint8_t> shape(data.begin(), data.begin() + std::min<size_t>(2, data.size()));
  for (size_t at = 2; at + 18 <= data.size(); at += 18) shape.insert(shape.end(), data.begin() + at, data.begin() + at + 10);
  return shape;
}

TEST_F(TasClusterTest, RequestsAtOneServerReachTheInstancesOfTheOther) {
  B().admin = {{"HeartbeatInterval", 0}};
  ASSERT_TRUE(Start(A())) << Dump();
  ASSERT_TRUE(Start(B())) << Dump();
  EXPECT_NE(ReadFile(A().dir.File("gx.conf")).find("HeartbeatInterval = 10"), std::string::npos)
      << "a missing interval is stored";
  Client client(m_keyFile);
  // The re-initialisations of the test module (38) on each engine of a
  // node's instance, as SPECCMD 4 of that module reports them.
  auto reloads = [&](const Node& node) {
    std::vector<uint8_t> data;
    std::vector<uint32_t> counts;
    if (Client::Status(client.Call(node, 150, Payload().u16(38).u16(4).u8(40).bytes(node.Instance()).u16(0)), &data) != 0)
      return counts;
    for (size_t at = 2; at + 16 <= data.size(); at += 16) counts.push_back(gx::be::get32(data.data() + at + 12));
    return counts;
  };
  // ENUMTES requests that B took from A.
  auto enumsFromA = [&] { return B().Count({"0x801F0270", "ENUMTES request from " + A().host + ":"}); };

  // B's announcement put B into A's table: A passes B's replies on as they are.
  std::vector<uint8_t> viaA;
  ASSERT_TRUE(Reaches(client, A(), 70, RunStatusEng(B()), &viaA)) << Dump();
  EXPECT_EQ(viaA, client.Call(B(), 70, RunStatusEng(B())));
  viaA = client.Call(A(), 140, GetStats(B()));
  std::vector<uint8_t> data, direct;
  ASSERT_EQ(Client::Status(viaA, &data), 0) << Dump();
  ASSERT_EQ(Client::Status(client.Call(B(), 140, GetStats(B())), &direct), 0);
  EXPECT_EQ(viaA.size() - data.size(), GXOutPrefixSize(nullptr)) << "B's success prefix";
  EXPECT_EQ(WithoutValues(data), WithoutValues(direct));
  EXPECT_EQ(WithoutValues(data), Payload().u16(2).bytes(B().Instance()).u16(0).bytes(B().Instance()).u16(1).get())
      << "both of B's engines";
  ASSERT_EQ(data.size(), 2u + 2 * 18);
  EXPECT_GE(gx::be::get32(data.data() + 12), 1u) << "engine 0 counted the administration requests it served";

  // ENUMTES for the cluster lists A's own instance; B is asked its own.
  const size_t asked = enumsFromA();
  EXPECT_GE(asked, 1u) << "A asked B for its instances to find B's instance\n" << Dump();
  ASSERT_EQ(Client::Status(client.Call(A(), 30, Payload().u8(10)), &data), 0);
  uint16_t count = data.size() >= 2 ? gx::be::get16(data.data()) : 0;
  EXPECT_EQ(count, 1);
  EXPECT_EQ(std::vector<uint8_t>(data.begin() + 2, data.begin() + 10), A().Instance());
  EXPECT_TRUE(WaitFor([&] { return enumsFromA() == asked + 1; }, 10s)) << Dump();
  // RUNSTATUSTES for B's instance: a success without an entry.
  ASSERT_EQ(Client::Status(client.Call(A(), 40, Payload().u8(70).u8(10).u16(1).bytes(B().Instance())), &data), 0);
  EXPECT_EQ(data, Payload().u16(0).get());
  // REINITTES of module 38 over B's instance reaches B's engines.
  EXPECT_EQ(reloads(B()), (std::vector<uint32_t>{0, 0})) << Dump();
  std::string text;
  ASSERT_EQ(Client::Status(client.Call(A(), 50, Payload().u8(10).u16(1).u16(1).bytes(B().Instance()).u16(38)),
                           nullptr, &text),
            0)
      << text;
  EXPECT_EQ(reloads(B()), (std::vector<uint32_t>{1, 1})) << Dump();
  EXPECT_EQ(reloads(A()), (std::vector<uint32_t>{0, 0})) << "A's own engines are not named";

  // B gone: A's cluster request still succeeds, and B is left alone.
  B().tas.Signal(SIGKILL);
  B().tas.WaitForExit();
  ASSERT_EQ(Client::Status(client.Call(A(), 30, Payload().u8(10)), &data), 0) << Dump();
  EXPECT_EQ(gx::be::get16(data.data()), 1);
  EXPECT_GE(A().Count({"0x801F006D"}) + A().Count({"0x801F0078"}), 1u) << Dump();
  // B back (over the engines it left running): its announcement enables
  // it again at A.
  ASSERT_TRUE(B().Start()) << Dump();
  ASSERT_TRUE(Reaches(client, A(), 140, GetStats(B()), &viaA)) << Dump();
}

TEST_F(TasClusterTest, APeerThatCannotProveTheKeyIsDisabled) {
  ASSERT_TRUE(Start(A())) << Dump();
  // C listens on the bridge with a key of its own; an announcement in
  // C's name, proven with the cluster's key, reaches A.
  Node& c = B();
  c.netns = -1;
  c.host = gx::cluster::test::kPeerHost;
  c.keyFile = m_dir.File("other.key");
  std::ofstream(c.keyFile) << std::string(32, 'o');
  chmod(c.keyFile.c_str(), 0600);
  ASSERT_TRUE(Start(c)) << Dump();
  const std::string announce = std::string("/usr/bin/python3 ") + GX_GMS_PEER + " send " + m_keyFile + " " +
                               A().host + " " + std::to_string(A().adminPort) + " " + std::to_string(c.adminPort) +
                               " 3 0x07010002 00 --from " + c.host;
  ASSERT_EQ(std::system(announce.c_str()), 0) << announce;
  Client client(m_keyFile);
  auto refusals = [&] {
    return A().Count({"0x801F0073", " " + std::to_string(c.Address()) + " port " + std::to_string(c.adminPort) + " "});
  };
  std::vector<uint8_t> data;
  ASSERT_TRUE(WaitFor(
      [&] {
        EXPECT_EQ(Client::Status(client.Call(A(), 30, Payload().u8(10)), &data), 0);
        return refusals() > 0;
      },
      30s))
      << Dump();
  EXPECT_EQ(gx::be::get16(data.data()), 1) << "A's own instance";
  // Disabled: the next cluster request does not try it again.
  const size_t before = refusals();
  EXPECT_EQ(Client::Status(client.Call(A(), 30, Payload().u8(10))), 0);
  EXPECT_EQ(refusals(), before);
  EXPECT_TRUE(c.Logged("0x800E0011")) << "C refused A's proof: no request of A's reached it";
}

TEST_F(TasClusterTest, WithTheClusterLeftOutNoGroupIsJoined) {
  A().admin = {{"DisableEntWideAdminFromHere", 1}};
  ASSERT_TRUE(Start(A())) << Dump();
  ASSERT_TRUE(Start(B())) << Dump();
  auto member = [&](int n) {
    const std::string out = "/tmp/gx_maddr_" + std::to_string(getpid());
    std::system(("ip -n gx" + std::to_string(n) + " maddr show > " + out + " 2>&1").c_str());
    const std::string text = ReadFile(out);
    std::remove(out.c_str());
    return text.find(m_group) != std::string::npos;
  };
  EXPECT_FALSE(member(0));
  EXPECT_TRUE(member(1));
  Client client(m_keyFile);
  std::string text;
  EXPECT_EQ(Client::Status(client.Call(A(), 30, Payload().u8(10)), nullptr, &text), 1);
  EXPECT_NE(text.find("does not serve requests for other servers"), std::string::npos) << text;
  EXPECT_EQ(Client::Status(client.Call(A(), 30, Payload().u8(20))), 0) << "its own instances are served";
}

}  // namespace
}  // namespace gx::tas::test
