// The load balancer across three server instances A, B and C, each one
// engine on an address of its own (cluster_test_support.h), with group
// messaging and a daemon of one second. Statistics files of the test's own
// make B the least loaded (no disk operations; A and C do thousands a
// second, the only figure weighed). The EngineNumber component is listed on
// B and C:
//   - A hands it to B more often than to C (the choice is weighted, the
//     best server first), once the servers' figures have been exchanged;
//   - the independent peer's leaving message for B, proven, takes B out at
//     A (all go to C), and the same message unproven does not;
//   - with C killed, B's sends of its figures to C fail, C goes out of
//     service there, and B runs every request itself.
// Run through tests/netns_run.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "cluster_test_support.h"
#include "engine_number_applogic.h"
#include "gx/value.h"

namespace gx::cluster::test {
namespace {

constexpr char kGMSId[] = "{44E98FC0-A440-11CF-AA69-524153480000}";
constexpr char kLoadBId[] = "{583B3152-6656-11CF-A889-0020AFED9A82}";
constexpr uint16_t kHttpPort = 23410;
constexpr uint16_t kUnicastPort = 23501;
const char* const kInstances[] = {"LBA", "LBB", "LBC"};

// One GET to an engine's front door: the status and the Location header.
struct Answer {
  int status = 0;
  std::string location;
};
Answer Get(const std::string& host, const std::string& target) {
  const HttpAnswer a = HttpGet(host, kHttpPort, target);
  return {a.status, a.location};
}

// The disk statistics of the three engines, rising on A and C and still on
// B, written by a thread while the test runs.
class DiskLoad {
 public:
  explicit DiskLoad(const std::string& dir) : m_dir(dir) {
    for (const char* i : kInstances) {
      std::filesystem::create_directories(m_dir + "/" + i);
      std::ofstream(m_dir + "/" + i + "/stat") << "cpu  10 0 10 100 0 0 0 0 0 0\n";
      std::ofstream(m_dir + "/" + i + "/vmstat") << "pgpgin 1\npgpgout 1\n";
    }
    Write(0);
    m_thread = std::thread([this] {
      for (uint64_t n = 1; !m_stop; ++n) {
        std::this_thread::sleep_for(200ms);
        Write(n * 1000);
      }
    });
  }
  ~DiskLoad() {
    m_stop = true;
    m_thread.join();
  }

 private:
  void Write(uint64_t ops) {
    for (size_t i = 0; i < 3; ++i) {
      const uint64_t own = i == 1 ? 0 : ops;
      const std::string path = m_dir + "/" + kInstances[i] + "/diskstats";
      std::ofstream(path + ".new") << "   8       0 sda " << own << " 0 0 0 " << own << " 0 0 0 0 0 0\n";
      std::filesystem::rename(path + ".new", path);
    }
  }
  std::string m_dir;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

std::string Settings(const std::string& procDir) {
  std::string text;
  for (const char* i : kInstances) {
    const std::string key = std::string("[SOFTWARE\\Brevanta\\Application Server\\4.0\\") + i;
    text += key + "\\GMS\\TES]\nMulticastAddress = \"239.7.7.7\"\nMulticastPort = 23500\nUnicastPort = " +
            std::to_string(kUnicastPort) + "\nUDPEchoPort = 23502\n";
    text += key + "\\LOADB]\nLog = 2\nProcDirectory = \"" + procDir + "/" + i + "\"\n";
    for (const char* v : {"LoadBDaemonInterval", "DskOpMonitorInterval", "CPUPerfMonitorInterval",
                          "MemThrashMonitorInterval", "AgentsNoMonitorInterval", "ServLoadUpdateInterval",
                          "ServBroadcastInterval", "AgentBroadcastInterval"})
      text += std::string(v) + " = 1\n";
    text += key + "\\LOADB\\ServerLoadFactors]\nCPU-Usage = 0\nMem-Usage = 0\nDisk-Usage = 100\nExec-Reqs = 0\n";
  }
  // B first: the entries' first order would put C ahead.
  text += std::string("[SOFTWARE\\Brevanta\\Application Server\\ClassDef\\") + kEngineNumberText +
          "\\GDS]\n" + HostOf(1) + ":" + std::to_string(kClusterPort) + " = 1\n" + HostOf(2) + ":" +
          std::to_string(kClusterPort) + " = 1\n";
  return text;
}

// The hex of a marshalled value list naming a server, as the leaving message carries it.
std::string LeavingPayload(uint32_t host, uint16_t port) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXVALUE v{};
  v.ulVal = host;
  GXSetValList(list.get(), "GXHost", GXVT_UI4, v);
  v = {};
  v.uiVal = port;
  GXSetValList(list.get(), "GXPort", GXVT_UI2, v);
  GXPtr<IGXMarshal> m;
  list->QueryInterface(IID_IGXMarshal, m.put_void());
  unsigned long size = 0;
  m->MarshalSize(&size);
  std::vector<uint8_t> bytes(size);
  m->Marshal(bytes.data(), size);
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : bytes) hex += {digits[b >> 4], digits[b & 15]};
  return hex;
}

class LoadBClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
    std::string pattern = (std::filesystem::temp_directory_path() / "loadb_cluster_XXXXXX").string();
    ASSERT_TRUE(mkdtemp(pattern.data()));
    m_dir = pattern;
    m_load = std::make_unique<DiskLoad>(m_dir);
    std::vector<std::string> modules = gx::engines::test::RemoteModules();
    modules.push_back(kGMSId);
    modules.push_back(kLoadBId);
    m_cluster = std::make_unique<Cluster>(
        3, modules, std::vector<EngineSpec::Number>{}, std::vector<std::string>{},
        [](size_t n, EngineSpec& spec) {
          spec.instance = kInstances[n];
          spec.httpPort = kHttpPort;
          spec.logLevel = "INFO";
        },
        Settings(m_dir));
    ASSERT_TRUE(m_cluster->StartAll()) << m_cluster->Dump();
  }
  void TearDown() override {
    m_cluster.reset();
    m_load.reset();
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir);
  }

  // Where n requests to engine `engine` went: counts by the host of the
  // Location (307) or "here" (200).
  std::map<std::string, int> Spread(size_t engine, int n) {
    std::map<std::string, int> counts;
    for (int i = 0; i < n; ++i) {
      Answer a = Get(HostOf(engine), "/EngineNumber");
      if (a.status == 200) {
        ++counts["here"];
      } else if (a.status == 307) {
        bool known = false;
        for (size_t e = 0; e < 3; ++e)
          if (a.location.find("//" + HostOf(e) + ":") != std::string::npos) ++counts[HostOf(e)], known = true;
        if (!known) ++counts["to " + a.location];
      } else {
        ++counts["status " + std::to_string(a.status)];
      }
    }
    return counts;
  }
  static std::string Text(const std::map<std::string, int>& counts) {
    std::string text;
    for (const auto& [k, v] : counts) text += k + "=" + std::to_string(v) + " ";
    return text;
  }
  void PeerLeaving(size_t to, size_t server, bool proven) {
    const std::string key = proven ? m_cluster->Engines().KeyFile() : m_dir + "/wrong.key";
    if (!proven) std::ofstream(key) << std::string(32, 'w');
    const std::string command = std::string("/usr/bin/python3 ") + GX_GMS_PEER + " send " + key + " " + HostOf(to) +
                                " " + std::to_string(kUnicastPort) + " 0 4 0x07010001 " +
                                LeavingPayload(AddressOf(HostOf(server)), kClusterPort) + " --from " + kPeerHost;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  std::string m_dir;
  std::unique_ptr<DiskLoad> m_load;
  std::unique_ptr<Cluster> m_cluster;
};

TEST_F(LoadBClusterTest, TheLeastLoadedServerIsPreferredAndServersGoOutOfService) {
  // The figures travel: A learns that B is idle and C busy (A logs each
  // server's figures as they come; a few more rounds settle them).
  ASSERT_TRUE(m_cluster->WaitLog(0, "0x8012000D", 30s)) << m_cluster->Dump();
  std::this_thread::sleep_for(4s);
  std::map<std::string, int> spread;
  spread = Spread(0, 100);
  std::cout << "[ loadb ] 100 requests to A: " << Text(spread) << "\n";
  EXPECT_EQ(spread[HostOf(1)] + spread[HostOf(2)], 100) << Text(spread);
  EXPECT_GT(spread[HostOf(1)], spread[HostOf(2)]) << Text(spread) << "\n" << m_cluster->Dump();

  // An unproven leaving message for B changes nothing at A.
  PeerLeaving(0, 1, false);
  ASSERT_TRUE(m_cluster->WaitLog(0, "0x800A0016", 10s)) << m_cluster->Dump();
  spread = Spread(0, 30);
  EXPECT_GT(spread[HostOf(1)], 0) << Text(spread);

  // The proven one takes B out: A sends everything to C.
  PeerLeaving(0, 1, true);
  bool out = false;
  for (int round = 0; round < 20 && !out; ++round) {
    std::this_thread::sleep_for(250ms);
    spread = Spread(0, 10);
    out = spread[HostOf(2)] == 10;
  }
  EXPECT_TRUE(out) << Text(spread) << "\n" << m_cluster->Dump();

  // B hands some of its requests to C while C runs.
  spread = Spread(1, 30);
  EXPECT_GT(spread[HostOf(2)], 0) << Text(spread);
  EXPECT_GT(spread["here"], 0) << Text(spread);

  // C killed: B's next send of its figures to C fails, C goes out of
  // service, and B runs every request itself.
  m_cluster->Kill(2);
  bool stays = false;
  for (int round = 0; round < 20 && !stays; ++round) {
    std::this_thread::sleep_for(500ms);
    spread = Spread(1, 20);
    stays = spread["here"] == 20;
  }
  EXPECT_TRUE(stays) << Text(spread) << "\n" << m_cluster->Dump();
}

}  // namespace
}  // namespace gx::cluster::test
