// The synchronisers of three engines on addresses of their own (the cluster
// harness), all sync servers of cluster C1, and a proven peer in this
// process: the first listed engine elects itself Primary, the later ones
// find it, register as secondaries and join it (the first becomes its
// backup), each answers SENDSTATUS with its mode and rank (to a tool too),
// and a message whose sender rule it breaks is refused and logged. Run through tests/netns_run.
#include <gtest/gtest.h>

#include "cluster_test_support.h"
#include "gx/bigendian.h"

namespace gx::cluster::test {
namespace {

constexpr char kDSyncId[] = "{3D856177-CC77-1349-ADF5-0800208055C0}";
constexpr char kProtMgrId[] = "{6904C100-5062-11CF-96F4-0020AFED9A65}";

std::string ClusterConfig() {
  std::string text = std::string("[") + gx::engine::test::kServerRoot + "TEST\\ClusterName]\nC1 = 0\n" +
                     "[SOFTWARE\\Brevanta\\Application Server\\Clusters\\C1]\nMaxBackups = 1\n"
                     "SyncReplyTimeoutSeconds = 2\n"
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

}  // namespace
}  // namespace gx::cluster::test
