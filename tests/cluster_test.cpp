// Three engines on addresses of their own (cluster_test_support.h), each
// with the protocol manager and the test protocol module, and a proven peer
// in this process: each end of a connection knows the engine the other end
// proved to be (made and accepted, a tool none); with break detection on, a
// partition is reported to kind 8 within CONN\BreakDetectSeconds while the
// other engines go on talking, a healed cut lets a new connection through,
// and a stopped engine, which TCP still answers for, is not reported.
// Run through tests/netns_run.
#include <gtest/gtest.h>

#include "cluster_test_support.h"

namespace gx::cluster::test {
namespace {

constexpr char kProtMgrId[] = "{6904C100-5062-11CF-96F4-0020AFED9A65}";
constexpr char kTestProtId[] = "{5A3E0050-1111-2222-3344-556677889950}";
constexpr uint32_t kBreakSeconds = 2;

class ClusterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
    m_cluster = std::make_unique<Cluster>(3, std::vector<std::string>{kProtMgrId, kTestProtId},
                                          std::vector<EngineSpec::Number>{{"CONN", "BreakDetectSeconds", kBreakSeconds}},
                                          std::vector<std::string>{"GX_PROT_TRACE=trace.txt"});
    ASSERT_TRUE(m_cluster->StartAll()) << m_cluster->Dump();
    m_peer = std::make_unique<ClusterPeer>(*m_cluster);
  }

  // The peer tells engine `from` to connect to engine `to` and send it
  // kind 4 "ping:<n>" and kind 8 "sync:<n>"; true once `to` has both.
  bool Relay(size_t from, size_t to, const std::string& n, std::chrono::milliseconds bound = 10s) {
    GXPtr<IGXConn> conn = m_peer->Connect(from);
    if (!conn) return false;
    ClusterPeer::Send(conn.get(), 4, 1, "relay:" + HostOf(to) + ":" + std::to_string(kClusterPort) + ":" + n);
    return m_cluster->WaitTrace(to, "4 ping:" + n, bound) &&
           m_cluster->WaitTrace(to, "8 sync:" + n + " from " + Engine(from), bound);
  }
  static std::string Engine(size_t n) { return HostOf(n) + ":" + std::to_string(kClusterPort); }

  std::unique_ptr<Cluster> m_cluster;
  std::unique_ptr<ClusterPeer> m_peer;
};

// Each end of a connection knows the engine the other end proved to be: on
// the connection an engine made and on the one it accepted; a tool's
// connection names no engine.
TEST_F(ClusterTest, EachEndKnowsTheEngineTheOtherProved) {
  ASSERT_TRUE(Relay(1, 0, "a")) << m_cluster->Dump();
  EXPECT_EQ(m_cluster->Traced(1, "relay a to " + Engine(0)), 1u) << "the made end";
  EXPECT_TRUE(m_cluster->WaitTrace(1, "6 pong:a", 10s)) << "and the answer comes back on it\n" << m_cluster->Dump();

  GXPtr<IGXConn> conn = m_peer->Connect(2);
  ASSERT_TRUE(conn) << m_cluster->Dump();
  unsigned long host = 0;
  unsigned short port = 0;
  ASSERT_EQ(conn->GetPeerEngine(&host, &port), GX_OK);
  EXPECT_EQ(host, AddressOf(HostOf(2)));
  EXPECT_EQ(port, kClusterPort);
  ClusterPeer::Send(conn.get(), 8, 1, "p");
  EXPECT_TRUE(m_cluster->WaitTrace(2, "8 p from " + std::string(kPeerHost) + ":" + std::to_string(kClusterPort), 10s))
      << m_cluster->Dump();
  ClusterPeer::Send(conn.get(), 4, 1, "ping:7");
  std::vector<PeerMessage> answers = ClusterPeer::Collect(conn.get(), 1, 10s);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].type, 6u << 24 | 1 << 16 | 1);
  EXPECT_EQ(answers[0].bytes, "pong:7");

  ClusterPeer tool(*m_cluster, false);
  GXPtr<IGXConn> toolConn = tool.Connect(2);
  ASSERT_TRUE(toolConn) << m_cluster->Dump();
  ClusterPeer::Send(toolConn.get(), 8, 1, "t");
  EXPECT_TRUE(m_cluster->WaitTrace(2, "8 t from none", 10s)) << m_cluster->Dump();
}

// With break detection on, a cut between engines 0 and 1 reaches engine
// 0's kind-8 handler once, within BreakDetectSeconds (+5 s of slack),
// while engines 0 and 2 go on talking; after Heal a new connection from 1
// gets through. A stopped engine's host still answers TCP: Stop gives no
// notice, and after Continue the engine talks again.
TEST_F(ClusterTest, APartitionIsReportedOnceAndAStoppedEngineIsNot) {
  ASSERT_TRUE(Relay(1, 0, "a")) << m_cluster->Dump();
  ASSERT_TRUE(Relay(2, 0, "b")) << m_cluster->Dump();

  ASSERT_TRUE(m_cluster->Partition(0, 1)) << m_cluster->Dump();
  auto took = m_cluster->WaitTrace(0, "broken", std::chrono::seconds(kBreakSeconds + 5));
  ASSERT_TRUE(took) << m_cluster->Dump();
  std::cout << "[ cluster ] the partition was reported after " << took->count() << " ms\n";
  EXPECT_TRUE(Relay(2, 0, "c")) << "0 and 2 go on\n" << m_cluster->Dump();
  EXPECT_TRUE(m_cluster->WaitTrace(2, "6 pong:c", 10s)) << m_cluster->Dump();
  EXPECT_EQ(m_cluster->Traced(0, "broken"), 1u) << m_cluster->Dump();

  m_cluster->Heal();
  // Engine 1's old connection learns of its end at its next send; a later
  // relay makes a new one.
  bool through = false;
  for (int i = 0; i < 10 && !through; ++i) through = Relay(1, 0, "heal" + std::to_string(i), 2s);
  EXPECT_TRUE(through) << m_cluster->Dump();

  const size_t before = m_cluster->Traced(0, "broken");
  m_cluster->Stop(1);
  EXPECT_FALSE(m_cluster->WaitTrace(0, "broken", std::chrono::seconds(kBreakSeconds + 3), before + 1))
      << "a stopped process is not seen by TCP\n" << m_cluster->Dump();
  m_cluster->Continue(1);
  EXPECT_TRUE(Relay(1, 0, "z")) << m_cluster->Dump();
}

}  // namespace
}  // namespace gx::cluster::test
