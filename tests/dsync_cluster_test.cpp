// The synchronisers of three engines on addresses of their own (the cluster
// harness), all sync servers of cluster C1, and a proven peer in this
// process: the first listed engine elects itself Primary, the later ones
// find it, register as secondaries and join it (the first becomes its
// backup), each answers SENDSTATUS with its mode and rank (to a tool too),
// and a message whose sender rule it breaks is refused and logged. Run through tests/netns_run.
//
// With the test AppLogic DSyncOps (dsync_ops_applogic.cpp) at every front
// door: the nodes made on the Primary reach its backup in one MEM_BUNDLE and
// its changes as NODE_BUNDLE; a client joins and learns the backups; a later
// listed Primary demotes a self-elected one; with no sync server running an
// engine keeps its tree alone.
#include <gtest/gtest.h>

#include "cluster_test_support.h"
#include "gx/bigendian.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace gx::cluster::test {
namespace {

constexpr char kDSyncId[] = "{3D856177-CC77-1349-ADF5-0800208055C0}";
constexpr char kProtMgrId[] = "{6904C100-5062-11CF-96F4-0020AFED9A65}";

constexpr uint16_t kHttpPort = 23420;
constexpr char kOpsText[] = "{5A3E0060-1111-2222-3344-5566778899D5}";

// The state tree, the sessions and their test AppLogic SessionVisit
// (session_applogic.cpp), which counts visits in a session of "shop".
constexpr char kStateId[] = "{5C888365-F32F-136F-E5C8-0800208055C0}";
constexpr char kSessionsId[] = "{B4E2E549-A3A3-1373-D32D-0800208055C0}";
constexpr char kSessionVisitText[] = "{5A3E0060-1111-2222-3344-556677889964}";
std::string SessionClasses() {
  return std::string("[") + gx::engine::test::kClassImpRoot + kSessionVisitText +
         "\\1.0]\nName = \"SessionVisit\"\nLibrary = \"libgxtest_sessions.so\"\nApplication = \"shop\"\nType = "
         "3000\n";
}

std::string ClusterConfig(uint32_t maxBackups = 1) {
  std::string text = std::string("[") + gx::engine::test::kServerRoot + "TEST\\ClusterName]\nC1 = 0\n" +
                     "[" + gx::engine::test::kClassImpRoot + kOpsText +
                     "\\1.0]\nName = \"DSyncOps\"\nLibrary = \"libgxtest_dsyncops.so\"\nType = 3000\n" +
                     "[SOFTWARE\\Brevanta\\Application Server\\Clusters\\C1]\nMaxBackups = " + std::to_string(maxBackups) + "\n" +
                     "SyncReplyTimeoutSeconds = 2\nSyncRetryLimitSeconds = 1\nReconnectPauseSeconds = 1\nSyncTimerInterval = 1\n"
                     "FailOverDelaySeconds = 1\nPolleeWaitSeconds = 1\nVoteRetrySeconds = 1\n"
                     "[SOFTWARE\\Brevanta\\Application Server\\Clusters\\C1\\SyncServers]\n";
  for (size_t n = 0; n < 3; ++n) text += HostOf(n) + ":" + std::to_string(kClusterPort) + " = " + std::to_string(n + 1) + "\n";
  return text;
}

GXPtr<IGXBuffer> Bytes(const std::vector<uint8_t>& bytes) {
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  buffer->Alloc(static_cast<unsigned long>(bytes.size()));
  if (!bytes.empty()) std::memcpy(buffer->GetAddress(), bytes.data(), bytes.size());
  return buffer;
}

// A kind-8 request and its reply's bytes (empty when none came).
std::vector<uint8_t> Request(IGXConn* conn, uint32_t subtype, const std::vector<uint8_t>& payload) {
  GXPtr<IGXEvent> event;
  if (!conn || conn->SendBufferRequest(0x08010000 | subtype, Bytes(payload).get(), event.put()) != GX_OK) return {};
  GXPtr<IGXBuffer> reply;
  unsigned long value = 0;
  if (conn->GetNextBuffer(event.get(), 10000, reply.put(), &value) != GXCONN_S_LAST || !reply) return {};
  return std::vector<uint8_t>(reply->GetAddress(), reply->GetAddress() + reply->GetSize());
}

std::vector<uint8_t> Status(uint32_t mode, uint16_t rank) {
  std::vector<uint8_t> bytes(6);
  gx::be::put32(bytes.data(), mode);
  gx::be::put16(bytes.data() + 4, rank);
  return bytes;
}

TEST(DSyncCluster, TheFirstListedIsPrimaryTheOthersSecondariesAndSendersAreChecked) {
  if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
  Cluster cluster(3, {kProtMgrId, kDSyncId}, {}, {}, [](size_t, EngineSpec& spec) { spec.logLevel = "INFO"; },
                  ClusterConfig());
  // Engine 0 alone: it is listed first and elects itself.
  cluster.Engines().Start(0);
  ASSERT_TRUE(cluster.Engines().Running(0)) << cluster.Dump();
  ASSERT_TRUE(cluster.WaitLog(0, "0x802A0027", 20s)) << cluster.Dump();
  // Engine 1 joins first and becomes the Primary's one backup (MaxBackups 1);
  // engine 2, joining after it, stays a secondary.
  cluster.Engines().Start(1);
  ASSERT_TRUE(cluster.Engines().Running(1)) << cluster.Dump();
  EXPECT_TRUE(cluster.WaitLog(1, "0x802A0025", 20s)) << cluster.Dump();
  cluster.Engines().Start(2);
  ASSERT_TRUE(cluster.Engines().Running(2)) << cluster.Dump();
  for (size_t n : {1, 2}) EXPECT_TRUE(cluster.WaitLog(n, "0x802A0028", 20s)) << n << cluster.Dump();
  for (size_t n : {0, 1, 2}) EXPECT_FALSE(cluster.WaitLog(n, "0x802A0009", 0ms)) << "no Primary demoted";
  for (size_t n : {1, 2}) EXPECT_FALSE(cluster.WaitLog(n, "0x802A0004", 0ms)) << n << " fell back to LOCAL";
  EXPECT_FALSE(cluster.WaitLog(2, "0x802A0025", 0ms)) << "MaxBackups is 1";

  ClusterPeer peer(cluster);
  ClusterPeer tool(cluster, false);
  GXPtr<IGXConn> toPrimary = peer.Connect(0);
  ASSERT_TRUE(toPrimary);
  EXPECT_EQ(Request(toPrimary.get(), 4, {}), Status(1, 1));
  EXPECT_EQ(Request(peer.Connect(1).get(), 4, {}), Status(2 | 4, 2));
  EXPECT_EQ(Request(peer.Connect(2).get(), 4, {}), Status(2, 3));
  EXPECT_EQ(Request(tool.Connect(0).get(), 4, {}), Status(1, 1)) << "a tool may ask for the status";

  // A CONNECT claiming engine 2's address from the peer: refused, logged.
  std::vector<uint8_t> connect(12);
  gx::be::put32(connect.data(), AddressOf(HostOf(2)));
  gx::be::put32(connect.data() + 4, kClusterPort);
  std::vector<uint8_t> refused(4, 0);
  EXPECT_EQ(Request(toPrimary.get(), 1, connect), refused);
  EXPECT_TRUE(cluster.WaitLog(0, "0x802A0035", 10s)) << cluster.Dump();
  // A tool's request other than SENDSTATUS: status 0.
  EXPECT_EQ(Request(tool.Connect(1).get(), 5, connect), refused);
  EXPECT_TRUE(cluster.WaitLog(1, "0x802A0035", 10s)) << cluster.Dump();
}

// Engines with a front door and DSyncOps: the three sync servers and, as
// engine 3, a client.
std::unique_ptr<Cluster> OpsCluster(size_t count, uint32_t maxBackups = 1, bool sessions = false) {
  std::vector<std::string> modules = gx::engines::test::RemoteModules();
  modules.push_back(kDSyncId);
  if (sessions)
    for (const char* id : {kStateId, kSessionsId}) modules.push_back(id);
  return std::make_unique<Cluster>(
      count, modules,
      std::vector<EngineSpec::Number>{{"ENG", "SyncDebug_RecvQ", 3600}, {"CONN", "BreakDetectSeconds", 3}},
      std::vector<std::string>{},
      [](size_t, EngineSpec& spec) {
        spec.httpPort = kHttpPort;
        spec.logLevel = "INFO";
      },
      ClusterConfig(maxBackups) + (sessions ? SessionClasses() : std::string()));
}

// DSyncOps on engine n: its answer's body.
std::string Ops(size_t n, const std::string& query) {
  return HttpGet(HostOf(n), kHttpPort, "/DSyncOps?" + query).body;
}

// Waits (bounded) until DSyncOps on engine n answers with `part` in it.
bool OpsShow(size_t n, const std::string& query, const std::string& part, std::chrono::milliseconds bound = 20s) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (Ops(n, query).find(part) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// How many messages of a subtype engine n's receive-queue monitor counted.
int Received(size_t n, uint32_t subtype) {
  const std::string status = Ops(n, "op=status");
  const size_t line = status.find("received");
  if (line == std::string::npos) return -1;
  const std::string counts = status.substr(line, status.find('\n', line) - line);
  const std::string key = " " + std::to_string(subtype) + "=";
  const size_t at = counts.find(key);
  return at == std::string::npos ? 0 : std::atoi(counts.c_str() + at + key.size());
}

TEST(DSyncCluster, ABackupGetsTheTreeAndTheChangesAndAClientLearnsTheBackups) {
  if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
  auto cluster = OpsCluster(4);
  cluster->Engines().Start(0);
  ASSERT_TRUE(cluster->Engines().Running(0)) << cluster->Dump();
  ASSERT_TRUE(cluster->WaitLog(0, "0x802A0027", 20s)) << cluster->Dump();
  // Nodes made on the Primary before any backup exists.
  EXPECT_NE(Ops(0, "op=create&path=/&name=a").find("result=0x00000000"), std::string::npos);
  EXPECT_NE(Ops(0, "op=create&path=/&name=b").find("result=0x00000000"), std::string::npos);
  EXPECT_NE(Ops(0, "op=create&path=/a&name=c").find("result=0x00000000"), std::string::npos);
  EXPECT_NE(Ops(0, "op=set&path=/a&name=k&value=v").find("result=0x00000000"), std::string::npos);

  cluster->Engines().Start(1);
  ASSERT_TRUE(cluster->Engines().Running(1)) << cluster->Dump();
  ASSERT_TRUE(cluster->WaitLog(1, "0x802A0025", 20s)) << cluster->Dump();
  ClusterPeer peer(*cluster);
  EXPECT_EQ(Request(peer.Connect(1).get(), 4, {}), Status(2 | 4, 2));
  // One MEM_BUNDLE with every node; the backup's copies answer.
  ASSERT_TRUE(OpsShow(1, "op=status", "node /b ")) << Ops(1, "op=status") << cluster->Dump();
  const std::string status = Ops(1, "op=status");
  for (const char* path : {"node / ", "node /a ", "node /a/c ", "node /b "})
    EXPECT_NE(status.find(path), std::string::npos) << path << "\n" << status;
  EXPECT_EQ(Received(1, 24), 1) << status;
  EXPECT_NE(Ops(1, "op=get&path=/a&name=k").find("value=v\n"), std::string::npos) << Ops(1, "op=status");
  EXPECT_NE(Ops(1, "op=count&path=/a").find("count=1\n"), std::string::npos);
  // A change on the Primary reaches the backup as NODE_BUNDLE.
  EXPECT_NE(Ops(0, "op=set&path=/a&name=k&value=w").find("result=0x00000000"), std::string::npos);
  EXPECT_TRUE(OpsShow(1, "op=get&path=/a&name=k", "value=w\n")) << Ops(1, "op=status");
  EXPECT_GE(Received(1, 26), 1);

  // A third sync server stays a secondary; a client joins with status 1 and
  // is sent the backup list; the backup gets the new lists.
  cluster->Engines().Start(2);
  ASSERT_TRUE(cluster->Engines().Running(2)) << cluster->Dump();
  EXPECT_TRUE(cluster->WaitLog(2, "0x802A0028", 20s)) << cluster->Dump();
  EXPECT_FALSE(cluster->WaitLog(2, "0x802A0025", 0ms));
  EXPECT_TRUE(OpsShow(1, "op=status", "secondaries " + HostOf(2))) << Ops(1, "op=status");
  cluster->Engines().Start(3);
  ASSERT_TRUE(cluster->Engines().Running(3)) << cluster->Dump();
  EXPECT_TRUE(OpsShow(3, "op=status", "connected 1")) << Ops(3, "op=status") << cluster->Dump();
  EXPECT_TRUE(OpsShow(3, "op=status", "backups " + HostOf(1) + ":")) << Ops(3, "op=status");
  EXPECT_GE(Received(3, 21), 1);
  EXPECT_TRUE(OpsShow(1, "op=status", "clients " + HostOf(3) + ":")) << Ops(1, "op=status");
  EXPECT_FALSE(cluster->WaitLog(3, "0x802A0004", 0ms)) << "the client did not fall back to LOCAL";

  // The peer is no Primary: its bundle and its list are refused.
  GXPtr<IGXConn> toBackup = peer.Connect(1);
  ASSERT_TRUE(toBackup);
  EXPECT_EQ(ClusterPeer::Send(toBackup.get(), 8, 26, std::string("/b\0", 3)), GX_OK);
  EXPECT_EQ(ClusterPeer::Send(toBackup.get(), 8, 23, std::string(4, '\0')), GX_OK);
  EXPECT_TRUE(cluster->WaitLog(1, "0x802A0035", 10s)) << cluster->Dump();
  EXPECT_TRUE(OpsShow(1, "op=status", "clients " + HostOf(3) + ":")) << "the list stays";
}

TEST(DSyncCluster, ALaterListedPrimaryDemotesASelfElectedOne) {
  if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
  auto cluster = OpsCluster(3);
  // Engine 2 alone finds no other server and elects itself; engine 0,
  // listed first, elects itself too until engine 2 answers as the Primary.
  cluster->Engines().Start(2);
  ASSERT_TRUE(cluster->Engines().Running(2)) << cluster->Dump();
  ASSERT_TRUE(cluster->WaitLog(2, "0x802A0027", 20s)) << cluster->Dump();
  cluster->Engines().Start(0);
  ASSERT_TRUE(cluster->Engines().Running(0)) << cluster->Dump();
  EXPECT_TRUE(cluster->WaitLog(0, "0x802A0009", 20s)) << cluster->Dump();
  ClusterPeer peer(*cluster);
  EXPECT_EQ(Request(peer.Connect(2).get(), 4, {}), Status(1, 3));
  EXPECT_TRUE(OpsShow(0, "op=status", "mode 6 connected 1")) << Ops(0, "op=status");
}

TEST(DSyncCluster, WithNoSyncServerRunningAnEngineKeepsItsTreeAlone) {
  if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
  auto cluster = OpsCluster(4);
  cluster->Engines().Start(3);
  ASSERT_TRUE(cluster->Engines().Running(3)) << cluster->Dump();
  EXPECT_TRUE(cluster->WaitLog(3, "0x802A0004", 20s)) << cluster->Dump();
  EXPECT_NE(Ops(3, "op=status").find("mode 256 "), std::string::npos) << Ops(3, "op=status");
  EXPECT_NE(Ops(3, "op=create&path=/&name=alone").find("result=0x00000000"), std::string::npos);
}

// Waits (bounded) until engine n's monitor counted `count` messages of a
// subtype; the count it reached.
int ReceivedBy(size_t n, uint32_t subtype, int count, std::chrono::milliseconds bound = 15s) {
  const auto end = std::chrono::steady_clock::now() + bound;
  int got = Received(n, subtype);
  while (got < count && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(50ms);
    got = Received(n, subtype);
  }
  return got;
}

// The status bits of a node in engine n's report line ("node <path> status <bits> ").
int Bits(size_t n, const std::string& path) {
  const std::string report = Ops(n, "op=status");
  const std::string key = "node " + path + " status ";
  const size_t at = report.find(key);
  return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + key.size());
}

bool Ok(const std::string& answer) { return answer.find("result=0x00000000") != std::string::npos; }

// The token sequences between engines: the Primary (0), its backup (1) and
// members 2, 3 and 4, message by message from the monitors.
class DSyncTokens : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
    m_cluster = OpsCluster(5);
    for (size_t n = 0; n < 5; ++n) {
      m_cluster->Engines().Start(n);
      ASSERT_TRUE(m_cluster->Engines().Running(n)) << m_cluster->Dump();
      if (n > 0) {
        ASSERT_TRUE(OpsShow(n, "op=status", "connected 1")) << n << Ops(n, "op=status");
      }
    }
    ASSERT_TRUE(Ok(Ops(0, "op=create&path=/&name=n")));
  }
  // Each engine's count of a subtype now.
  std::vector<int> Counts(uint32_t subtype) {
    std::vector<int> out;
    for (size_t n = 0; n < 5; ++n) out.push_back(Received(n, subtype));
    return out;
  }
  std::unique_ptr<Cluster> m_cluster;
};

TEST_F(DSyncTokens, TheFourSequencesMessageByMessage) {
  // 1: the write token for a free node: GET_WRTOKEN, the contents, and the
  // write reaches the Primary as NODE_FLUSH.
  ASSERT_TRUE(Ok(Ops(2, "op=set&path=/n&name=k&value=1"))) << Ops(2, "op=status");
  EXPECT_EQ(Received(0, 8), 1);
  EXPECT_EQ(ReceivedBy(0, 27, 1), 1);
  EXPECT_EQ(Bits(2, "/n"), 3);
  EXPECT_NE(Ops(0, "op=status").find("node /n status 0 members 1 writer " + HostOf(2) + ":"), std::string::npos)
      << Ops(0, "op=status");

  // 4: a read while 2 holds the write token: RECLAIM_WRTOKEN to 2, its
  // WRTOKEN_RLNQSHD, the contents to 3; 2 keeps its read token.
  EXPECT_NE(Ops(3, "op=get&path=/n&name=k").find("value=1\n"), std::string::npos) << Ops(3, "op=status");
  EXPECT_EQ(Received(2, 9), 1);
  EXPECT_EQ(Received(0, 10), 1);
  EXPECT_EQ(Bits(2, "/n"), 1);
  EXPECT_EQ(Bits(3, "/n"), 1);
  EXPECT_NE(Ops(4, "op=get&path=/n&name=k").find("value=1\n"), std::string::npos);
  // A read-token holder reads without a message.
  const int gets = Received(0, 5);
  EXPECT_NE(Ops(4, "op=get&path=/n&name=k").find("value=1\n"), std::string::npos);
  EXPECT_EQ(Received(0, 5), gets);

  // 2: the write token while 3 and 4 hold read tokens: one RECLAIM_RDTOKEN
  // each, two RDTOKEN_RLNQSHD, then the contents.
  ASSERT_TRUE(Ok(Ops(2, "op=set&path=/n&name=k&value=2")));
  EXPECT_EQ(Received(3, 11), 1);
  EXPECT_EQ(Received(4, 11), 1);
  EXPECT_EQ(Received(0, 12), 2);
  EXPECT_EQ(Bits(2, "/n"), 3);
  EXPECT_EQ(Bits(3, "/n"), 0);
  EXPECT_EQ(Bits(4, "/n"), 0);

  // 3: the write token while 2 holds it: RECLAIM_WRTOKEN to 2, then its
  // read token too.
  ASSERT_TRUE(Ok(Ops(3, "op=set&path=/n&name=k&value=3")));
  EXPECT_EQ(Received(2, 9), 2);
  EXPECT_EQ(Received(2, 11), 1);
  EXPECT_EQ(Bits(3, "/n"), 3);
  EXPECT_EQ(Bits(2, "/n"), 0);
  // A read on the Primary's own thread waits for the token to come back.
  EXPECT_NE(Ops(0, "op=get&path=/n&name=k").find("value=3\n"), std::string::npos) << Ops(0, "op=status");
  EXPECT_EQ(Received(3, 9), 1);
  EXPECT_EQ(Bits(3, "/n"), 1);
}

TEST_F(DSyncTokens, ThreeEnginesAskingAtOnceAreServedInTurn) {
  std::vector<std::thread> writers;
  for (size_t n : {2, 3, 4})
    writers.emplace_back([n] {
      EXPECT_TRUE(Ok(Ops(n, "op=append&path=/n&name=list&value=" + std::to_string(n) + "&hold=300")));
    });
  for (std::thread& t : writers) t.join();
  const std::string answer = Ops(0, "op=get&path=/n&name=list");
  const size_t at = answer.find("value=");
  ASSERT_NE(at, std::string::npos) << answer;
  std::string list = answer.substr(at + 6, 3);
  std::string sorted = list;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, "234") << "each write appended once, none lost: " << list;
  // A lock held on a member: the next writer waits for its Unlock.
  std::thread holder([] { EXPECT_TRUE(Ok(Ops(2, "op=append&path=/n&name=order&value=a&hold=1500"))); });
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(Ok(Ops(3, "op=append&path=/n&name=order&value=b")));
  holder.join();
  EXPECT_NE(Ops(4, "op=get&path=/n&name=order").find("value=ab\n"), std::string::npos);
  // A lock held on the Primary: a member's write is served after Unlock.
  std::thread primary([] { EXPECT_TRUE(Ok(Ops(0, "op=append&path=/n&name=p&value=P&hold=1500"))); });
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(Ok(Ops(4, "op=append&path=/n&name=p&value=C")));
  primary.join();
  EXPECT_NE(Ops(2, "op=get&path=/n&name=p").find("value=PC\n"), std::string::npos);
}

TEST_F(DSyncTokens, AReaderThatIsGoneOrStoppedDoesNotBlockTheWriteToken) {
  for (size_t n : {3, 4}) EXPECT_NE(Ops(n, "op=get&path=/n&name=k").find("result=0x"), std::string::npos);
  // Killed: the reclaim cannot reach it, or gets no answer.
  m_cluster->Kill(4);
  EXPECT_TRUE(Ok(Ops(2, "op=set&path=/n&name=k&value=after-kill"))) << m_cluster->Dump();
  // Stopped: no answer within SyncReplyTimeoutSeconds (2 s): it counts as gone.
  EXPECT_NE(Ops(3, "op=get&path=/n&name=k").find("value=after-kill"), std::string::npos);
  m_cluster->Stop(3);
  EXPECT_TRUE(Ok(Ops(2, "op=set&path=/n&name=k&value=after-stop"))) << m_cluster->Dump();
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A0038", 10s)) << m_cluster->Dump();
  m_cluster->Continue(3);
  EXPECT_NE(Ops(0, "op=get&path=/n&name=k").find("value=after-stop"), std::string::npos);
}

// A stopped Primary answers nothing: the member's request ends after its
// reply waits (SyncReplyTimeoutSeconds 2, one retry within
// SyncRetryLimitSeconds 1), each logged as 0x802A0008, and fails; a write
// of the member that holds the write token fails too (no Primary has it),
// but its change is not lost: it reaches the Primary before the token
// leaves the member. Once the Primary runs again the member reaches it
// again, reads and writes, within ReconnectPauseSeconds (1) of its last
// failed try; no fail-over happened.
TEST_F(DSyncTokens, ARequestToAStoppedPrimaryFailsAndIsLoggedAndTheMemberGoesOnAfterIt) {
  ASSERT_TRUE(Ok(Ops(3, "op=set&path=/n&name=k&value=before")));
  m_cluster->Stop(0);
  // 3 holds the write token: its write is made there, and fails, since the
  // Primary does not answer its flush; the change is owed.
  const std::string unanswered = Ops(3, "op=set&path=/n&name=k&value=stopped");
  EXPECT_NE(unanswered.find("result=0x8024000d"), std::string::npos) << unanswered;
  const std::string answer = Ops(4, "op=get&path=/n&name=k");
  m_cluster->Continue(0);
  EXPECT_NE(answer.find("result=0x8024000d"), std::string::npos) << answer;
  EXPECT_TRUE(m_cluster->WaitLog(4, "0x802A0008", 10s)) << m_cluster->Dump();
  EXPECT_TRUE(OpsShow(4, "op=get&path=/n&name=k", "value=stopped\n", 15s)) << Ops(4, "op=status") << m_cluster->Dump();
  EXPECT_TRUE(OpsShow(3, "op=set&path=/n&name=k&value=after", "result=0x00000000", 15s)) << Ops(3, "op=status");
  EXPECT_NE(Ops(4, "op=get&path=/n&name=k").find("value=after\n"), std::string::npos) << Ops(4, "op=status");
  EXPECT_NE(Ops(0, "op=status").find("mode 1 "), std::string::npos) << "still the Primary: " << Ops(0, "op=status");
}

// A Primary stopped past every wait of its members, with a reclaim of the
// write token in flight, then run again: each member whose requests timed
// out meanwhile (the backup too) writes and reads again within the waits of
// a fail-over (FailOverDelaySeconds + PolleeWaitSeconds + VoteRetrySeconds
// + twice SyncReplyTimeoutSeconds, 7 s here); none stays cut off, and no
// fail-over started (the frozen Primary's connections stayed up).
TEST_F(DSyncTokens, AfterAStoppedPrimaryRunsAgainNoMemberThatTimedOutStaysCutOff) {
  ASSERT_TRUE(Ok(Ops(3, "op=set&path=/n&name=k&value=before")));
  std::thread reclaimed([] { Ops(4, "op=set&path=/n&name=k&value=asked"); });
  std::this_thread::sleep_for(200ms);
  m_cluster->Stop(0);
  std::vector<std::string> stopped(5);
  std::vector<std::thread> writers;
  for (size_t n : {1, 2, 3})
    writers.emplace_back([&stopped, n] { stopped[n] = Ops(n, "op=set&path=/n&name=k" + std::to_string(n) + "&value=stopped"); });
  for (std::thread& t : writers) t.join();
  reclaimed.join();
  std::this_thread::sleep_for(3s);
  m_cluster->Continue(0);
  for (size_t n : {1, 2, 3})
    EXPECT_NE(stopped[n].find("result=0x8024000d"), std::string::npos) << n << ": " << stopped[n];
  const auto began = std::chrono::steady_clock::now();
  for (size_t n : {1, 2, 3, 4}) {
    const bool written = OpsShow(n, "op=set&path=/n&name=k" + std::to_string(n) + "&value=after", "result=0x00000000", 60s);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    EXPECT_TRUE(written && took <= 7s) << n << " wrote after " << took.count() << " ms\n" << m_cluster->Dump();
  }
  for (size_t n : {1, 2, 3, 4})
    for (size_t k : {1, 2, 3, 4})
      EXPECT_NE(Ops(n, "op=get&path=/n&name=k" + std::to_string(k)).find("value=after\n"), std::string::npos)
          << n << " reads k" << k << Ops(n, "op=status");
  for (size_t n : {0, 1, 2, 3, 4}) EXPECT_FALSE(m_cluster->WaitLog(n, "0x802A0029", 0ms)) << n << " took over";
}

// The line of a report that starts with `key` ("clients", "node /n ").
std::string LineOf(const std::string& report, const std::string& key) {
  const size_t at = report.find("\n" + key);
  if (at == std::string::npos) return report.rfind(key, 0) == 0 ? report.substr(0, report.find('\n')) : "";
  return report.substr(at + 1, report.find('\n', at + 1) - at - 1);
}

// Members whose connection breaks: a client that dies holding the write
// token is dropped from the clients, the backup is told, and the token is
// free again at once, not at the next request's reclaim; a lost backup is
// replaced by the next secondary.
TEST_F(DSyncTokens, LostMembersLeaveTheListsTheirWriteTokenIsFreeAndABackupIsReplaced) {
  ASSERT_TRUE(Ok(Ops(3, "op=set&path=/n&name=k&value=three")));
  ASSERT_NE(LineOf(Ops(0, "op=status"), "node /n ").find("writer " + HostOf(3) + ":"), std::string::npos)
      << Ops(0, "op=status");
  ASSERT_NE(LineOf(Ops(1, "op=status"), "clients").find(HostOf(3) + ":"), std::string::npos) << Ops(1, "op=status");
  m_cluster->Kill(3);
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A002C", 15s)) << m_cluster->Dump();
  EXPECT_TRUE(OpsShow(0, "op=status", "node /n status 0 members 1 writer - ")) << Ops(0, "op=status");
  EXPECT_EQ(LineOf(Ops(0, "op=status"), "clients").find(HostOf(3) + ":"), std::string::npos) << Ops(0, "op=status");
  const auto end = std::chrono::steady_clock::now() + 15s;
  while (LineOf(Ops(1, "op=status"), "clients").find(HostOf(3) + ":") != std::string::npos &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(100ms);
  EXPECT_EQ(LineOf(Ops(1, "op=status"), "clients").find(HostOf(3) + ":"), std::string::npos) << Ops(1, "op=status");
  // The next writer gets the token without a reclaim sent to the dead one.
  const int reclaims = Received(0, 10);
  EXPECT_TRUE(Ok(Ops(4, "op=set&path=/n&name=k&value=four"))) << m_cluster->Dump();
  EXPECT_EQ(Received(0, 10), reclaims);
  EXPECT_NE(Ops(2, "op=get&path=/n&name=k").find("value=four\n"), std::string::npos);
  // The backup lost: the next secondary (2) is nominated and given the tree.
  m_cluster->Kill(1);
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A002A", 15s)) << m_cluster->Dump();
  EXPECT_TRUE(m_cluster->WaitLog(2, "0x802A0025", 15s)) << m_cluster->Dump();
  EXPECT_TRUE(OpsShow(2, "op=get&path=/n&name=k", "value=four\n")) << Ops(2, "op=status");
}

// A copy is the cluster's only while the connection it came over lives: a
// member cut off from the Primary (its connection breaks within
// BreakDetectSeconds, 3) gives up its copies, so that after the heal it
// reads what was written meanwhile, not its old copy.
TEST_F(DSyncTokens, AMemberCutOffFromThePrimaryDoesNotReadItsOldCopyAfterwards) {
  ASSERT_TRUE(Ok(Ops(4, "op=set&path=/n&name=k&value=old")));
  ASSERT_NE(Ops(3, "op=get&path=/n&name=k").find("value=old\n"), std::string::npos);
  ASSERT_EQ(Bits(3, "/n"), 1);
  ASSERT_TRUE(m_cluster->Partition(3, 0)) << m_cluster->Dump();
  // Both ends see the connection break; the Primary drops the client.
  EXPECT_TRUE(OpsShow(3, "op=status", "connected 0", 30s)) << Ops(3, "op=status");
  EXPECT_EQ(Bits(3, "/n"), 0);
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A002C", 30s)) << m_cluster->Dump();
  // The reclaim of 3's read token cannot be sent: 3 counts as gone.
  EXPECT_TRUE(Ok(Ops(4, "op=set&path=/n&name=k&value=new"))) << m_cluster->Dump();
  m_cluster->Heal();
  EXPECT_TRUE(OpsShow(3, "op=get&path=/n&name=k", "value=new\n", 20s)) << Ops(3, "op=status") << m_cluster->Dump();
  EXPECT_TRUE(OpsShow(3, "op=status", "connected 1")) << Ops(3, "op=status");
}

// Members' reads of an access-timed node reach the Primary as
// UPDATE_ACCSTIME, at most one a second for the node, and the Primary
// passes them to its backup; a node without a time-out sends none.
TEST_F(DSyncTokens, MembersReadsReTimeAnAccessTimedNodeAtMostOnceASecond) {
  ASSERT_TRUE(Ok(Ops(0, "op=create&path=/&name=t&timeout=600"))) << Ops(0, "op=status");
  ASSERT_TRUE(Ok(Ops(0, "op=set&path=/t&name=k&value=v")));
  ASSERT_NE(Ops(3, "op=get&path=/t&name=k").find("value=v\n"), std::string::npos);
  const int before = Received(0, 29), backupBefore = Received(1, 29);
  const auto began = std::chrono::steady_clock::now();
  // Reads spread over more than two seconds (the copy's install counts as
  // an access in its second).
  for (int i = 0; i < 25; ++i) {
    ASSERT_NE(Ops(3, "op=get&path=/t&name=k").find("value=v\n"), std::string::npos);
    std::this_thread::sleep_for(100ms);
  }
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - began);
  const int sent = ReceivedBy(0, 29, before + 1) - before;
  EXPECT_GE(sent, 1);
  EXPECT_LE(sent, static_cast<int>(seconds.count()) + 2) << "at most one a second";
  EXPECT_GE(ReceivedBy(1, 29, backupBefore + 1), backupBefore + 1) << "the backup is told";
  // /n has no time-out: its reads send nothing.
  const int untimed = Received(0, 29);
  for (int i = 0; i < 5; ++i) Ops(3, "op=get&path=/n&name=k");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(Received(0, 29), untimed);
}

TEST_F(DSyncTokens, WhatThePeerSendsThePrimaryIsCheckedAndAnswered) {
  ClusterPeer peer(*m_cluster);
  GXPtr<IGXConn> conn = peer.Connect(0);
  ASSERT_TRUE(conn);
  auto named = [](const std::string& path) {
    std::vector<uint8_t> bytes(8);
    gx::be::put32(bytes.data(), AddressOf(kPeerHost));
    gx::be::put32(bytes.data() + 4, kClusterPort);
    bytes.insert(bytes.end(), path.begin(), path.end());
    bytes.push_back(0);
    return bytes;
  };
  std::vector<uint8_t> connect = named("");
  connect.resize(12);
  ASSERT_EQ(Request(conn.get(), 1, connect), (std::vector<uint8_t>{0, 0, 0, 1}));
  const std::vector<uint8_t> refused{0, 0, 0, 0};
  EXPECT_EQ(Request(conn.get(), 5, named("/nope")), refused) << "GETDATA of an unknown node";
  EXPECT_EQ(Request(conn.get(), 8, named("/nope")), refused) << "GET_WRTOKEN of an unknown node";
  // The write token of /n, then asked again: status 3.
  std::vector<uint8_t> first = Request(conn.get(), 8, named("/n"));
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(gx::be::get32(first.data()), 1u);
  EXPECT_EQ(Request(conn.get(), 8, named("/n")), (std::vector<uint8_t>{0, 0, 0, 3}));
  // Relinquishes without a payload or with a status other than 1.
  EXPECT_EQ(ClusterPeer::Send(conn.get(), 8, 12, ""), GX_OK);
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A0014", 10s)) << m_cluster->Dump();
  EXPECT_EQ(ClusterPeer::Send(conn.get(), 8, 12, std::string("\0\0\0\0/n\0", 7)), GX_OK);
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A0015", 10s)) << m_cluster->Dump();
  // A NODE_FLUSH from an engine that does not hold the token: refused.
  const int flushes = Received(0, 27);
  EXPECT_TRUE(Ok(Ops(2, "op=set&path=/n&name=k&value=mine")));
  EXPECT_EQ(ClusterPeer::Send(conn.get(), 8, 27, std::string("/n\0\0\0\0\0", 7)), GX_OK);
  EXPECT_GE(ReceivedBy(0, 27, flushes + 2), flushes + 2);
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A0035", 10s)) << m_cluster->Dump();
  EXPECT_NE(Ops(3, "op=get&path=/n&name=k").find("value=mine\n"), std::string::npos) << "the late flush changed nothing";
}

// The peer's bytes of a request naming it: host, port, then `rest`.
std::vector<uint8_t> Named(const std::string& rest) {
  std::vector<uint8_t> bytes(8);
  gx::be::put32(bytes.data(), AddressOf(kPeerHost));
  gx::be::put32(bytes.data() + 4, kClusterPort);
  bytes.insert(bytes.end(), rest.begin(), rest.end());
  return bytes;
}

// Whether no engine's report shows the node any more (bounded wait).
bool GoneEverywhere(const std::string& path, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  for (;;) {
    bool seen = false;
    for (size_t n = 0; n < 5 && !seen; ++n) seen = Bits(n, path) != -1;
    if (!seen) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(200ms);
  }
}

// A client's creation goes to the Primary (CREATE_CHILDNODE), which takes
// the parent's tokens back first, makes the node with the client as its
// reader and sends parent and child to the backup; the client holds the
// read token. The holder of the parent's write token gives it up first
// too; of two creations of one path one is made; a client's own child
// under a cluster node is named in the Primary's list (ADD_CHILD, DEL_CHILD).
TEST_F(DSyncTokens, AClientsCreationIsMadeByThePrimaryUnderTheParentsTokens) {
  ASSERT_TRUE(Ok(Ops(4, "op=count&path=/n")));
  ASSERT_EQ(Bits(4, "/n"), 1);
  const int reclaims = Received(4, 11), bundles = Received(1, 26);
  ASSERT_TRUE(Ok(Ops(3, "op=create&path=/n&name=c"))) << Ops(3, "op=status") << m_cluster->Dump();
  EXPECT_EQ(Received(0, 7), 1);
  EXPECT_EQ(Received(4, 11), reclaims + 1) << "the parent's reader gave its token back first";
  EXPECT_EQ(Bits(3, "/n/c"), 1) << Ops(3, "op=status");
  const std::string primary = Ops(0, "op=status");
  EXPECT_NE(LineOf(primary, "node /n/c ").find("members 1 writer - "), std::string::npos) << primary;
  EXPECT_NE(LineOf(primary, "node /n ").find("children 1 "), std::string::npos) << primary;
  EXPECT_TRUE(OpsShow(1, "op=status", "node /n/c ")) << Ops(1, "op=status");
  EXPECT_GE(ReceivedBy(1, 26, bundles + 2), bundles + 2) << "parent and child reached the backup";
  EXPECT_NE(Ops(4, "op=count&path=/n").find("count=1\n"), std::string::npos);

  // 2 holds /n's write token: it is reclaimed, not answered with 3.
  ASSERT_TRUE(Ok(Ops(2, "op=set&path=/n&name=k&value=two")));
  const int writeReclaims = Received(2, 9);
  EXPECT_TRUE(Ok(Ops(2, "op=create&path=/n&name=d"))) << Ops(2, "op=status");
  EXPECT_EQ(Received(2, 9), writeReclaims + 1);
  EXPECT_NE(Ops(0, "op=get&path=/n&name=k").find("value=two\n"), std::string::npos);

  std::string a, b;
  std::thread first([&] { a = Ops(3, "op=create&path=/n&name=same"); });
  std::thread second([&] { b = Ops(4, "op=create&path=/n&name=same"); });
  first.join();
  second.join();
  EXPECT_EQ(Ok(a) + Ok(b), 1) << a << b;
  EXPECT_NE((a + b).find("result=0x8024000d"), std::string::npos) << a << b;
  EXPECT_NE(Ops(0, "op=count&path=/n").find("count=3\n"), std::string::npos) << Ops(0, "op=status");

  ASSERT_TRUE(Ok(Ops(3, "op=create&path=/n&name=mine&local=1"))) << Ops(3, "op=status");
  EXPECT_EQ(ReceivedBy(0, 30, 1), 1);
  EXPECT_TRUE(OpsShow(0, "op=count&path=/n", "count=4\n")) << Ops(0, "op=status");
  EXPECT_EQ(Received(0, 7), 4) << "a client's own node is not the Primary's to make";
  ASSERT_TRUE(Ok(Ops(3, "op=remove&path=/n/mine"))) << Ops(3, "op=status");
  EXPECT_EQ(ReceivedBy(0, 31, 1), 1);
  EXPECT_TRUE(OpsShow(0, "op=count&path=/n", "count=3\n")) << Ops(0, "op=status");

  // What a peer sends: an attribute length the payload does not hold, the
  // removal of a node with children, child names of an unknown node.
  ClusterPeer peer(*m_cluster);
  GXPtr<IGXConn> conn = peer.Connect(0);
  ASSERT_TRUE(conn);
  std::vector<uint8_t> connect = Named("");
  connect.resize(12);
  ASSERT_EQ(Request(conn.get(), 1, connect), (std::vector<uint8_t>{0, 0, 0, 1}));
  const std::vector<uint8_t> refused{0, 0, 0, 0};
  // path, options 4, timeout 0, no callback, flags 0, attribute length 100.
  const std::string create("/n/bad\0" "\0\x04" "\0\0\0\0" "\0" "\0\0\0\0" "\0\0\0\x64", 22);
  EXPECT_EQ(Request(conn.get(), 7, Named(create)), refused);
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A001A", 10s)) << m_cluster->Dump();
  EXPECT_EQ(Request(conn.get(), 13, Named(std::string("/n\0", 3))), refused);
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A0010", 10s)) << m_cluster->Dump();
  EXPECT_EQ(ClusterPeer::Send(conn.get(), 8, 30, std::string("/nope\0x\0", 8)), GX_OK);
  EXPECT_EQ(ClusterPeer::Send(conn.get(), 8, 31, std::string("/nope\0x\0", 8)), GX_OK);
  EXPECT_NE(Ops(0, "op=count&path=/n").find("count=3\n"), std::string::npos) << Ops(0, "op=status");
  EXPECT_EQ(Bits(0, "/n/bad"), -1);
  // NODE_REMOVED from an engine that is not the Primary: refused.
  ASSERT_NE(Bits(4, "/n"), -1);
  EXPECT_EQ(ClusterPeer::Send(peer.Connect(4).get(), 8, 14, std::string("/n\0", 3)), GX_OK);
  EXPECT_TRUE(m_cluster->WaitLog(4, "0x802A0035", 10s)) << m_cluster->Dump();
  EXPECT_NE(Bits(4, "/n"), -1);
}

// A client's removal (REMOVE_NODE) returns only after NODE_REMOVED reached
// it, and every engine drops the node. A request queued behind a removal
// fails, and a thread of the remover's engine waiting on the path is woken
// and fails (GXE_NOTAVAILABLE).
TEST_F(DSyncTokens, AClientsRemovalEndsAfterNodeRemovedAndFailsWhatWaitsForTheNode) {
  ASSERT_TRUE(Ok(Ops(3, "op=create&path=/n&name=c")));
  ASSERT_TRUE(Ok(Ops(3, "op=set&path=/n/c&name=k&value=v")));
  ASSERT_NE(Ops(4, "op=get&path=/n/c&name=k").find("value=v\n"), std::string::npos);
  const int removals = Received(3, 14);
  ASSERT_TRUE(Ok(Ops(3, "op=remove&path=/n/c"))) << Ops(3, "op=status") << m_cluster->Dump();
  EXPECT_EQ(Received(3, 14), removals + 1) << "the removal returned before NODE_REMOVED came";
  EXPECT_EQ(Bits(3, "/n/c"), -1);
  EXPECT_TRUE(GoneEverywhere("/n/c", 15s)) << Ops(1, "op=status") << Ops(4, "op=status");
  EXPECT_NE(Ops(4, "op=get&path=/n/c&name=k").find("result=0x8024000d"), std::string::npos);
  EXPECT_NE(Ops(0, "op=count&path=/n").find("count=0\n"), std::string::npos) << Ops(0, "op=status");

  ASSERT_TRUE(Ok(Ops(0, "op=create&path=/n&name=x")));
  ASSERT_TRUE(Ok(Ops(2, "op=count&path=/n/x")));
  std::string holder, removal, queued, waiting;
  std::thread hold([&] { holder = Ops(3, "op=lock&path=/n/x&hold=800"); });
  std::this_thread::sleep_for(200ms);
  std::thread remove([&] { removal = Ops(2, "op=remove&path=/n/x"); });
  std::this_thread::sleep_for(200ms);
  std::thread late([&] { queued = Ops(4, "op=set&path=/n/x&name=k&value=late"); });
  std::thread wait([&] { waiting = Ops(2, "op=count&path=/n/x"); });
  for (std::thread* t : {&hold, &remove, &late, &wait}) t->join();
  EXPECT_TRUE(Ok(holder)) << holder;
  EXPECT_TRUE(Ok(removal)) << removal << m_cluster->Dump();
  EXPECT_NE(queued.find("result=0x8024000d"), std::string::npos) << queued;
  EXPECT_NE(waiting.find("result=0x8024000d"), std::string::npos) << waiting;
  EXPECT_TRUE(GoneEverywhere("/n/x", 15s));
}

// SyncTimerInterval 1: a node with a 3 s time-out that members read is
// removed on every engine, and its callback runs once, on the Primary.
TEST_F(DSyncTokens, ATimedOutNodeGoesEverywhereAndItsCallbackRunsOnThePrimaryOnly) {
  for (size_t n = 0; n < 5; ++n) ASSERT_NE(Ops(n, "op=callbacks").find("callbacks=0\n"), std::string::npos) << n;
  ASSERT_TRUE(Ok(Ops(3, "op=create&path=/&name=t&timeout=3&cb=1"))) << Ops(3, "op=status");
  ASSERT_TRUE(Ok(Ops(3, "op=set&path=/t&name=k&value=v")));
  ASSERT_NE(Ops(4, "op=get&path=/t&name=k").find("value=v\n"), std::string::npos);
  EXPECT_EQ(Bits(4, "/t"), 1);
  EXPECT_TRUE(GoneEverywhere("/t", 15s)) << Ops(0, "op=status") << Ops(4, "op=status");
  EXPECT_NE(Ops(0, "op=callbacks").find("callbacks=1\n"), std::string::npos) << Ops(0, "op=callbacks");
  for (size_t n = 1; n < 5; ++n) EXPECT_NE(Ops(n, "op=callbacks").find("callbacks=0\n"), std::string::npos) << n;
  EXPECT_NE(Ops(4, "op=get&path=/t&name=k").find("result=0x8024000d"), std::string::npos);
}

// Fail-over: sync servers 0, 1 and 2 (ranks 1-3, MaxBackups 1: 1 is the
// backup) and the client 3; the waits of a fail-over are 1 s.
class DSyncFailOver : public ::testing::Test {
 protected:
  void Start(uint32_t maxBackups) {
    m_cluster = OpsCluster(4, maxBackups);
    for (size_t n = 0; n < 4; ++n) {
      m_cluster->Engines().Start(n);
      ASSERT_TRUE(m_cluster->Engines().Running(n)) << m_cluster->Dump();
      if (n > 0) {
        ASSERT_TRUE(OpsShow(n, "op=status", "connected 1")) << n << Ops(n, "op=status");
      }
    }
    if (maxBackups) {
      ASSERT_TRUE(m_cluster->WaitLog(1, "0x802A0025", 20s)) << m_cluster->Dump();
    }
    ASSERT_TRUE(Ok(Ops(0, "op=create&path=/&name=n")));
  }
  void SetUp() override {
    if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
  }
  std::unique_ptr<Cluster> m_cluster;
};

// The Primary killed: the backup takes over within 6 s, the others take it,
// the client's writes go on, a node the old Primary held by Lock is free,
// the time-outs run on the new Primary's clock, the secondary becomes the
// new backup.
TEST_F(DSyncFailOver, ThePrimaryKilledTheBackupTakesOverAndTheClientGoesOn) {
  Start(1);
  ASSERT_TRUE(Ok(Ops(3, "op=set&path=/n&name=k&value=before")));
  ASSERT_TRUE(Ok(Ops(0, "op=create&path=/&name=w")));
  ASSERT_TRUE(Ok(Ops(0, "op=create&path=/&name=t&timeout=3")));
  ASSERT_TRUE(OpsShow(1, "op=status", "node /t ")) << Ops(1, "op=status");
  std::thread holder([] { Ops(0, "op=lock&path=/w&hold=20000"); });
  std::this_thread::sleep_for(500ms);
  m_cluster->Kill(0);
  holder.join();
  EXPECT_TRUE(m_cluster->WaitLog(1, "0x802A0029", 6s)) << m_cluster->Dump();
  for (size_t n : {2, 3}) EXPECT_TRUE(m_cluster->WaitLog(n, "0x802A0026", 10s)) << n << m_cluster->Dump();
  EXPECT_NE(Ops(1, "op=status").find("mode 1 "), std::string::npos) << Ops(1, "op=status");
  EXPECT_TRUE(OpsShow(3, "op=set&path=/n&name=k&value=after", "result=0x00000000", 15s)) << m_cluster->Dump();
  EXPECT_NE(Ops(2, "op=get&path=/n&name=k").find("value=after\n"), std::string::npos) << Ops(2, "op=status");
  EXPECT_TRUE(Ok(Ops(3, "op=set&path=/w&name=k&value=free"))) << Ops(1, "op=status");
  EXPECT_TRUE(m_cluster->WaitLog(2, "0x802A0025", 15s)) << "the secondary is the new backup" << m_cluster->Dump();
  const auto end = std::chrono::steady_clock::now() + 15s;
  while (Bits(1, "/t") != -1 && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Bits(1, "/t"), -1) << "timed out on the new Primary: " << Ops(1, "op=status");
}

// MaxBackups 0: nobody can take over; every engine keeps its tree alone.
TEST_F(DSyncFailOver, WithNoBackupsLosingThePrimarySendsEveryEngineToLocal) {
  Start(0);
  m_cluster->Kill(0);
  for (size_t n : {1, 2, 3}) {
    EXPECT_TRUE(m_cluster->WaitLog(n, "0x802A001D", 15s)) << n << m_cluster->Dump();
    EXPECT_TRUE(OpsShow(n, "op=create&path=/&name=mine", "result=0x00000000")) << n << Ops(n, "op=status");
  }
  EXPECT_FALSE(m_cluster->WaitLog(1, "0x802A0029", 0ms));
}

// The backup alone is cut off from the Primary: the candidate still reaches
// it and votes against (0x802A0031); the backup polls it again after
// VoteRetrySeconds and never takes over, and after the heal it joins the
// Primary it had again (it reads what was written meanwhile).
TEST_F(DSyncFailOver, ACandidateThatStillReachesThePrimaryVotesAgainst) {
  Start(1);
  ASSERT_TRUE(m_cluster->Partition(1, 0)) << m_cluster->Dump();
  EXPECT_TRUE(m_cluster->WaitLog(1, "0x802A002D", 20s)) << m_cluster->Dump();
  EXPECT_TRUE(m_cluster->WaitLog(1, "0x802A0031", 20s)) << m_cluster->Dump();
  EXPECT_GE(ReceivedBy(2, 16, 2, 20s), 2) << "polled again";
  EXPECT_FALSE(m_cluster->WaitLog(1, "0x802A0029", 0ms)) << "no second Primary";
  EXPECT_NE(Ops(0, "op=status").find("mode 1 "), std::string::npos);
  ASSERT_TRUE(Ok(Ops(3, "op=set&path=/n&name=k&value=meanwhile")));
  m_cluster->Heal();
  EXPECT_TRUE(OpsShow(1, "op=get&path=/n&name=k", "value=meanwhile\n", 30s)) << Ops(1, "op=status") << m_cluster->Dump();
  const int polls = Received(2, 16);
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(Received(2, 16), polls) << "the backup stopped polling";
  EXPECT_FALSE(m_cluster->WaitLog(1, "0x802A0029", 0ms));
}

// The Primary cut off from every other engine: the others elect the backup.
// The old Primary's write made before it noticed the cut reached no one, and
// fails (its backup did not confirm it); once it has lost every member it
// grants no write token (its own copy is still read) and says so in its
// SENDSTATUS (the cut-off bit 0x10); after the heal it finds the new Primary
// within 10 s, steps down, logs the node whose change it discards, and joins
// as a secondary that reads the new value.
TEST_F(DSyncFailOver, APrimaryCutOffFromEveryoneGrantsNoWriteAndStepsDownAfterTheHeal) {
  Start(1);
  ASSERT_TRUE(Ok(Ops(0, "op=set&path=/n&name=k&value=before")));
  for (size_t n : {1, 2, 3}) ASSERT_TRUE(m_cluster->Partition(0, n)) << m_cluster->Dump();
  const std::string unconfirmed = Ops(0, "op=set&path=/n&name=k&value=lost");
  EXPECT_NE(unconfirmed.find("result=0x8024000d"), std::string::npos) << "not noticed yet, not confirmed: " << unconfirmed;
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A003F", 0ms)) << m_cluster->Dump();
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A003B", 20s)) << m_cluster->Dump();
  EXPECT_FALSE(Ok(Ops(0, "op=set&path=/n&name=k&value=refused"))) << "no write token while cut off";
  EXPECT_NE(Ops(0, "op=get&path=/n&name=k").find("value=lost\n"), std::string::npos) << "its copy is read";
  EXPECT_TRUE(m_cluster->WaitLog(1, "0x802A0029", 30s)) << m_cluster->Dump();
  for (size_t n : {2, 3}) EXPECT_TRUE(m_cluster->WaitLog(n, "0x802A0026", 20s)) << n << m_cluster->Dump();
  ClusterPeer peer(*m_cluster);
  EXPECT_EQ(Request(peer.Connect(0).get(), 4, {}), Status(1 | 0x10, 1)) << "a Primary, cut off";
  EXPECT_EQ(Request(peer.Connect(1).get(), 4, {}), Status(1, 2));
  EXPECT_TRUE(OpsShow(3, "op=set&path=/n&name=k&value=new", "result=0x00000000", 15s)) << m_cluster->Dump();
  m_cluster->Heal();
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A003C", 10s)) << m_cluster->Dump();
  const std::string log = gx::engine::test::ReadFile(m_cluster->Engines().Log(0));
  EXPECT_NE(log.find("0x802A003D"), std::string::npos) << log;
  EXPECT_NE(log.find("/n"), std::string::npos) << "the discarded node is named";
  // Its copies went with the step down: no read serves the discarded value,
  // even while its join has not gone through yet.
  std::this_thread::sleep_for(500ms);
  const auto end = std::chrono::steady_clock::now() + 20s;
  std::string read = Ops(0, "op=get&path=/n&name=k");
  while (read.find("value=new\n") == std::string::npos && std::chrono::steady_clock::now() < end) {
    EXPECT_EQ(read.find("value=lost"), std::string::npos) << "the discarded copy was read: " << Ops(0, "op=status");
    std::this_thread::sleep_for(100ms);
    read = Ops(0, "op=get&path=/n&name=k");
  }
  EXPECT_NE(read.find("value=new\n"), std::string::npos) << read << Ops(0, "op=status");
  EXPECT_EQ(Request(peer.Connect(0).get(), 4, {}), Status(2, 1)) << "a secondary now";
  EXPECT_FALSE(m_cluster->WaitLog(0, "0x802A0009", 0ms)) << "no restart was needed";
}

// A write is acknowledged only once the hot backup holds it, the Primary's
// own as a member's, and so are a creation and a removal: with the backup
// frozen (SIGSTOP, its connection alive) none is confirmed within
// SyncReplyTimeoutSeconds (2), and each fails (0x802A003F on the Primary).
// Once it runs again they are acknowledged; the Primary killed then, the
// backup that takes over holds them all.
TEST_F(DSyncFailOver, AWriteIsAcknowledgedOnlyOnceTheBackupHoldsIt) {
  Start(1);
  ASSERT_TRUE(Ok(Ops(0, "op=set&path=/n&name=p&value=before")));
  for (const char* name : {"gone0", "gone3"}) ASSERT_TRUE(Ok(Ops(0, std::string("op=create&path=/&name=") + name)));
  m_cluster->Stop(1);
  const std::string own = Ops(0, "op=set&path=/n&name=p&value=frozen");
  const std::string member = Ops(3, "op=set&path=/n&name=m&value=frozen");
  const std::string ownMade = Ops(0, "op=create&path=/&name=frozen0");
  const std::string memberMade = Ops(3, "op=create&path=/&name=frozen3");
  const std::string ownRemoved = Ops(0, "op=remove&path=/gone0");
  const std::string memberRemoved = Ops(3, "op=remove&path=/gone3");
  m_cluster->Continue(1);
  for (const std::string& answer : {own, member, ownMade, memberMade, ownRemoved, memberRemoved})
    EXPECT_NE(answer.find("result=0x8024000d"), std::string::npos) << answer;
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A003F", 0ms)) << m_cluster->Dump();
  EXPECT_TRUE(OpsShow(0, "op=set&path=/n&name=p&value=own", "result=0x00000000", 15s)) << m_cluster->Dump();
  EXPECT_TRUE(OpsShow(3, "op=set&path=/n&name=m&value=member", "result=0x00000000", 15s)) << m_cluster->Dump();
  EXPECT_TRUE(Ok(Ops(0, "op=create&path=/&name=made0"))) << m_cluster->Dump();
  EXPECT_TRUE(Ok(Ops(3, "op=create&path=/&name=made3"))) << m_cluster->Dump();
  m_cluster->Kill(0);
  EXPECT_TRUE(m_cluster->WaitLog(1, "0x802A0029", 20s)) << m_cluster->Dump();
  EXPECT_TRUE(OpsShow(2, "op=get&path=/n&name=p", "value=own\n", 15s)) << Ops(1, "op=status");
  EXPECT_TRUE(OpsShow(2, "op=get&path=/n&name=m", "value=member\n", 15s)) << Ops(1, "op=status");
  for (const char* made : {"made0", "made3"})
    EXPECT_NE(Ops(1, "op=status").find(std::string("node /") + made + " "), std::string::npos) << made;
}

// A candidate that takes the poll but never votes (the secondary frozen
// with SIGSTOP as the Primary is killed): the backup moves on to the next
// candidate (the client) once a vote could have come, and takes over.
TEST_F(DSyncFailOver, APollWhoseCandidateIsFrozenMovesOnToTheNext) {
  Start(1);
  m_cluster->Stop(2);
  m_cluster->Kill(0);
  EXPECT_TRUE(m_cluster->WaitLog(1, "0x802A0029", 40s)) << m_cluster->Dump();
  EXPECT_TRUE(m_cluster->WaitLog(3, "0x802A0026", 20s)) << m_cluster->Dump();
  m_cluster->Continue(2);
  EXPECT_TRUE(OpsShow(3, "op=set&path=/n&name=k&value=after", "result=0x00000000", 15s)) << m_cluster->Dump();
}

// A peer announcing itself: to the Primary it is another Primary (0x802A0037,
// ignored); to a member it is no listed backup (0x802A0035); a vote from an
// engine that was not polled and a poll naming another engine are refused.
TEST_F(DSyncFailOver, AnnouncementsAndVotesFromThePeerAreRefused) {
  Start(1);
  ClusterPeer peer(*m_cluster);
  std::vector<uint8_t> self = Named("");
  const std::string named(self.begin(), self.end());
  EXPECT_EQ(ClusterPeer::Send(peer.Connect(0).get(), 8, 19, named), GX_OK);
  EXPECT_TRUE(m_cluster->WaitLog(0, "0x802A0037", 10s)) << m_cluster->Dump();
  EXPECT_EQ(ClusterPeer::Send(peer.Connect(3).get(), 8, 19, named), GX_OK);
  EXPECT_TRUE(m_cluster->WaitLog(3, "0x802A0035", 10s)) << m_cluster->Dump();
  EXPECT_EQ(ClusterPeer::Send(peer.Connect(1).get(), 8, 17, std::string("\0\0\0\1", 4)), GX_OK);
  EXPECT_TRUE(m_cluster->WaitLog(1, "0x802A0035", 10s)) << m_cluster->Dump();
  std::vector<uint8_t> other(8);
  gx::be::put32(other.data(), AddressOf(HostOf(2)));
  gx::be::put32(other.data() + 4, kClusterPort);
  EXPECT_EQ(ClusterPeer::Send(peer.Connect(2).get(), 8, 16, std::string(other.begin(), other.end())), GX_OK);
  EXPECT_TRUE(m_cluster->WaitLog(2, "0x802A0035", 10s)) << m_cluster->Dump();
  for (size_t n : {1, 2, 3}) EXPECT_NE(Ops(n, "op=status").find("connected 1"), std::string::npos) << n;
  EXPECT_NE(Ops(0, "op=status").find("mode 1 "), std::string::npos);
}

// A writer lost while a request waits for its token: client 3 holds /n by
// Lock, client 4's write waits for the reclaim; 3 is killed, and 4's write
// is served within BreakDetectSeconds (3) + 5 s.
TEST_F(DSyncTokens, ARequestWaitingForAKilledWritersTokenIsServed) {
  ASSERT_TRUE(Ok(Ops(3, "op=set&path=/n&name=k&value=three")));
  std::thread holder([] { Ops(3, "op=lock&path=/n&hold=20000"); });
  std::this_thread::sleep_for(500ms);
  std::string answer;
  const auto began = std::chrono::steady_clock::now();
  std::thread writer([&] { answer = Ops(4, "op=set&path=/n&name=k&value=four"); });
  ASSERT_TRUE(ReceivedBy(3, 9, 1, 10s) >= 1) << "the reclaim reached the holder";
  m_cluster->Kill(3);
  writer.join();
  holder.join();
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_TRUE(Ok(answer)) << answer << m_cluster->Dump();
  EXPECT_LT(took, 8s);
  EXPECT_NE(Ops(2, "op=get&path=/n&name=k").find("value=four\n"), std::string::npos);
}

// Sessions across engines: the synchroniser, the state tree and the
// sessions on every engine, SessionVisit at each front door.
class DSyncSessions : public DSyncTokens {
 protected:
  void SetUp() override {
    if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
    m_cluster = OpsCluster(5, 1, true);
    for (size_t n = 0; n < 5; ++n) {
      m_cluster->Engines().Start(n);
      ASSERT_TRUE(m_cluster->Engines().Running(n)) << m_cluster->Dump();
      if (n > 0) {
        ASSERT_TRUE(OpsShow(n, "op=status", "connected 1")) << n << Ops(n, "op=status");
      }
    }
  }
  // A visit at engine n, with the cookie of `id` when given.
  static HttpAnswer Visit(size_t n, const std::string& id, const std::string& query = "") {
    const std::string target = "/SessionVisit" + (query.empty() ? "" : "?" + query);
    return HttpGet(HostOf(n), kHttpPort, target, id.empty() ? "" : "Cookie: gx_session_id_shop=" + id + "\r\n");
  }
  static std::string IdOf(const HttpAnswer& r) {
    const size_t at = r.body.find(' ');
    return at == std::string::npos ? "" : r.body.substr(at + 1, r.body.find(' ', at + 1) - at - 1);
  }
};

// A session made through client 3 is read through client 4 with its
// cookie; it times out on the Primary's clock, after which no engine finds
// it; a client cut off from the Primary across the time-out does not serve
// its old copy after the heal, and a visit with the old cookie gets a new
// session, not one under the old id.
TEST_F(DSyncSessions, ASessionIsTheClustersAndTimesOutOnThePrimarysClock) {
  const HttpAnswer made = Visit(3, "");
  ASSERT_EQ(made.body.rfind("new ", 0), 0u) << made.body << m_cluster->Dump();
  const std::string id = IdOf(made);
  ASSERT_EQ(id.size(), 32u) << made.body;
  EXPECT_EQ(Visit(4, id).body, "found " + id + " 2\n") << m_cluster->Dump();
  EXPECT_EQ(Visit(3, id).body, "found " + id + " 3\n");

  const std::string brief = IdOf(Visit(3, "", "timeout=3"));
  ASSERT_EQ(brief.size(), 32u);
  EXPECT_EQ(Visit(4, brief).body, "found " + brief + " 2\n");
  std::this_thread::sleep_for(6s);
  const HttpAnswer late = Visit(4, brief);
  EXPECT_EQ(late.body.rfind("new ", 0), 0u) << late.body;
  EXPECT_NE(IdOf(late), brief);

  const std::string stale = IdOf(Visit(3, "", "timeout=4"));
  ASSERT_EQ(Visit(4, stale).body, "found " + stale + " 2\n");
  ASSERT_TRUE(m_cluster->Partition(4, 0)) << m_cluster->Dump();
  std::this_thread::sleep_for(8s);
  m_cluster->Heal();
  EXPECT_EQ(Visit(3, stale).body.rfind("new ", 0), 0u) << "timed out on the Primary";
  // Until client 4 reaches the Primary again (a connect begun during the
  // cut may still be waiting out its time-out), its visits fail with 500;
  // the first one served must be a new session, never the old copy.
  HttpAnswer after = Visit(4, stale);
  for (int tries = 0; after.status == 500 && tries < 40; ++tries) {
    std::this_thread::sleep_for(500ms);
    after = Visit(4, stale);
  }
  EXPECT_EQ(after.body.rfind("new ", 0), 0u) << after.body << m_cluster->Dump();
  EXPECT_NE(IdOf(after), stale) << "no session under the old cookie";
}


// A stream of appends under a fault, as a user would try it: four engines
// (the Primary 0, its backup 1, the secondary 2, the client 3), writers at
// engines 1 and 3 appending numbered values to one text under Lock, one at
// the Primary too (while its engine runs), and a session visited through
// engine 2. After a random 20-60 writes the fault strikes; afterwards every
// append that was answered with success is in the text exactly once on
// every engine that runs, no value is in it twice, and the session's visit
// count never went back. GX_STREAM_ROUNDS rounds (3
// unless set; tests/dsync_stream_soak runs 20), each with a cluster of its
// own and a kill point of its own.
enum class Fault { kKillPrimary, kCutMember, kCutPrimary };
struct StreamCase {
  const char* name;
  Fault fault;
};

class DSyncStream : public ::testing::TestWithParam<StreamCase> {
 protected:
  void SetUp() override {
    if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
  }
  static int Rounds() {
    const char* set = std::getenv("GX_STREAM_ROUNDS");
    const int rounds = set ? std::atoi(set) : 3;
    return std::clamp(rounds, 1, 100);
  }
  // The engines that answer SENDSTATUS as a Primary.
  static int Primaries(Cluster& cluster, size_t count) {
    ClusterPeer peer(cluster);
    int primaries = 0;
    for (size_t n = 0; n < count; ++n) {
      const std::vector<uint8_t> status = Request(peer.Connect(n).get(), 4, {});
      if (status.size() >= 4 && (gx::be::get32(status.data()) & 1)) ++primaries;
    }
    return primaries;
  }
  // One round; what went wrong, empty when nothing did.
  static std::string Round(Fault fault, unsigned seed);
};

// The values of the text at engine n (read until a read succeeds, bounded).
std::vector<std::string> ValuesAt(size_t n, bool* read) {
  std::string answer;
  const auto end = std::chrono::steady_clock::now() + 30s;
  do {
    answer = Ops(n, "op=get&path=/s&name=v");
    if (Ok(answer)) break;
    std::this_thread::sleep_for(250ms);
  } while (std::chrono::steady_clock::now() < end);
  *read = Ok(answer);
  std::vector<std::string> values;
  const size_t at = answer.find("value=");
  if (at == std::string::npos) return values;
  const std::string text = answer.substr(at + 6, answer.find('\n', at) - at - 6);
  for (size_t p = 0; p < text.size();) {
    const size_t dot = text.find('.', p);
    if (dot == std::string::npos) break;
    values.push_back(text.substr(p, dot - p));
    p = dot + 1;
  }
  return values;
}

std::string DSyncStream::Round(Fault fault, unsigned seed) {
  std::mt19937 random(seed);
  std::unique_ptr<Cluster> cluster = OpsCluster(4, 1, true);
  for (size_t n = 0; n < 4; ++n) {
    cluster->Engines().Start(n);
    if (!cluster->Engines().Running(n)) return "engine " + std::to_string(n) + " did not start\n" + cluster->Dump();
    if (n > 0 && !OpsShow(n, "op=status", "connected 1")) return "engine " + std::to_string(n) + " did not join";
    if (n == 1 && !cluster->WaitLog(1, "0x802A0025", 20s)) return "no backup\n" + cluster->Dump();
  }
  if (!Ok(Ops(0, "op=create&path=/&name=s"))) return "no node /s";
  const HttpAnswer made = HttpGet(HostOf(2), kHttpPort, "/SessionVisit");
  const size_t idAt = made.body.find(' ');
  if (made.body.rfind("new ", 0) != 0 || idAt == std::string::npos) return "no session: " + made.body;
  const std::string id = made.body.substr(idAt + 1, made.body.find(' ', idAt + 1) - idAt - 1);

  // Each writer goes on past the fault until 10 of its appends after it
  // were answered with success (at most 90 s).
  constexpr int kWrites = 40, kAfter = 10;
  const int killAfter = std::uniform_int_distribution<int>(20, 60)(random);
  std::mutex mutex;
  std::set<std::string> acked;
  std::vector<int> visits{1};
  std::string failures;
  std::atomic<int> done{0};
  std::atomic<bool> struck{false}, writing{true};
  const auto streamEnd = std::chrono::steady_clock::now() + 90s;
  auto writer = [&](size_t engine, const std::string& tag) {
    int after = 0;
    for (int i = 1; (i <= kWrites || after < kAfter) && std::chrono::steady_clock::now() < streamEnd; ++i) {
      const bool late = struck.load();
      const std::string value = tag + std::to_string(i);
      const bool ok = Ok(Ops(engine, "op=append&path=/s&name=v&value=" + value + "."));
      if (ok) {
        std::lock_guard<std::mutex> hold(mutex);
        acked.insert(value);
      }
      if (ok && late) ++after;
      ++done;
    }
    if (after < kAfter) {
      std::lock_guard<std::mutex> hold(mutex);
      failures += "the writer at engine " + std::to_string(engine) + " had " + std::to_string(after) +
                  " appends answered after the fault\n";
    }
  };
  // The Primary's own writer: its appends are acknowledged only once its
  // backup holds them; it goes on while the others do, pausing after a
  // failure (its engine may be gone), and needs no answer after the fault.
  std::atomic<bool> othersWriting{true};
  std::thread p([&] {
    for (int i = 1; othersWriting.load(); ++i) {
      const std::string value = "p" + std::to_string(i);
      if (Ok(Ops(0, "op=append&path=/s&name=v&value=" + value + "."))) {
        std::lock_guard<std::mutex> hold(mutex);
        acked.insert(value);
      } else {
        std::this_thread::sleep_for(100ms);
      }
      ++done;
    }
  });
  std::thread a(writer, 1, "a"), b(writer, 3, "b");
  std::thread visitor([&] {
    while (writing.load()) {
      const HttpAnswer r = HttpGet(HostOf(2), kHttpPort, "/SessionVisit", "Cookie: gx_session_id_shop=" + id + "\r\n");
      std::lock_guard<std::mutex> hold(mutex);
      if (r.status == 200 && r.body.rfind("new ", 0) == 0) failures += "the session was lost: " + r.body;
      if (r.status != 200 || r.body.rfind("found " + id + " ", 0) != 0) continue;
      const int count = std::atoi(r.body.c_str() + 7 + id.size());
      if (count <= visits.back())
        failures += "a visit counted " + std::to_string(count) + " after " + std::to_string(visits.back()) + "\n";
      visits.push_back(count);
    }
  });
  const auto deadline = std::chrono::steady_clock::now() + 120s;
  while (done.load() < killAfter && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(5ms);
  std::vector<size_t> running{0, 1, 2, 3};
  struck = true;
  switch (fault) {
    case Fault::kKillPrimary:
      cluster->Kill(0);
      running = {1, 2, 3};
      break;
    case Fault::kCutMember:
      cluster->Partition(3, 0);
      std::this_thread::sleep_for(8s);
      cluster->Heal();
      break;
    case Fault::kCutPrimary:
      for (size_t n : {1, 2, 3}) cluster->Partition(0, n);
      if (!cluster->WaitLog(1, "0x802A0029", 90s)) failures += "the backup did not take over\n";
      if (!cluster->WaitLog(0, "0x802A003B", 20s)) failures += "the old Primary did not see itself cut off\n";
      cluster->Heal();
      break;
  }
  a.join();
  b.join();
  othersWriting = false;
  p.join();
  writing = false;
  visitor.join();
  if (fault == Fault::kCutPrimary) {
    // No two Primaries 10 s after the heal; the old one logged its step.
    const auto end = std::chrono::steady_clock::now() + 10s;
    int primaries = Primaries(*cluster, 4);
    while (primaries != 1 && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(250ms);
      primaries = Primaries(*cluster, 4);
    }
    if (primaries != 1) failures += std::to_string(primaries) + " Primaries 10 s after the heal\n";
    if (!cluster->WaitLog(0, "0x802A003C", 0ms)) failures += "the old Primary did not log its step down\n";
  }
  for (size_t n : running) {
    bool read = false;
    const std::vector<std::string> values = ValuesAt(n, &read);
    if (!read) {
      failures += "engine " + std::to_string(n) + " did not answer a read\n";
      continue;
    }
    std::map<std::string, int> seen;
    for (const std::string& v : values) ++seen[v];
    for (const auto& [value, times] : seen)
      if (times > 1) failures += "engine " + std::to_string(n) + " holds " + value + " " + std::to_string(times) + " times\n";
    for (const std::string& value : acked)
      if (!seen.count(value)) failures += "engine " + std::to_string(n) + " lost the acknowledged " + value + "\n";
  }
  const HttpAnswer last = HttpGet(HostOf(2), kHttpPort, "/SessionVisit", "Cookie: gx_session_id_shop=" + id + "\r\n");
  if (last.body.rfind("found " + id + " ", 0) != 0 || std::atoi(last.body.c_str() + 7 + id.size()) <= visits.back())
    failures += "the last visit: " + last.body + " after " + std::to_string(visits.back()) + "\n";
  if (failures.empty()) return "";
  std::string reports;
  for (size_t n : running) {
    const auto began = std::chrono::steady_clock::now();
    const std::string read = Ops(n, "op=get&path=/s&name=v");
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    reports += "--- engine " + std::to_string(n) + " read (" + std::to_string(took.count()) + " ms): " +
               read.substr(0, read.find('\n')) + "\n--- engine " + std::to_string(n) + " status:\n" + Ops(n, "op=status");
  }
  return "kill point " + std::to_string(killAfter) + ", " + std::to_string(acked.size()) + " acknowledged\n" + failures +
         reports + cluster->Dump();
}

TEST_P(DSyncStream, EveryAcknowledgedAppendIsKeptExactlyOnce) {
  const unsigned base = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
  const int rounds = Rounds();
  int failed = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::string what = Round(GetParam().fault, base + static_cast<unsigned>(round));
    if (!what.empty()) {
      ++failed;
      ADD_FAILURE() << GetParam().name << ", round " << round + 1 << " of " << rounds << ":\n" << what;
    }
  }
  EXPECT_EQ(failed, 0) << failed << " of " << rounds << " rounds failed";
}

INSTANTIATE_TEST_SUITE_P(Faults, DSyncStream,
                         ::testing::Values(StreamCase{"KillPrimary", Fault::kKillPrimary},
                                           StreamCase{"CutMember", Fault::kCutMember},
                                           StreamCase{"CutPrimary", Fault::kCutPrimary}),
                         [](const ::testing::TestParamInfo<StreamCase>& info) { return info.param.name; });

}  // namespace
}  // namespace gx::cluster::test
