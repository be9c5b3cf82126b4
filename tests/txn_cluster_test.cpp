// The transaction manager's kind-10 messages on the cluster harness: a
// proven peer in this process sends a kit message in another engine's name
// (engine 1's host and port in "host" and "port"): engine 0 refuses it
// (GXE_NOTAVAILABLE, warned once) and never hands it to its kit; the same message
// in the peer's own name reaches the kit. Run through tests/netns_run.
#include <gtest/gtest.h>

#include "cluster_test_support.h"
#include "gx/value.h"

namespace gx::cluster::test {
namespace {

constexpr char kProtMgrId[] = "{6904C100-5062-11CF-96F4-0020AFED9A65}";
constexpr char kReqManagerId[] = "{CE021A00-8B5D-11CF-970C-0020AFED9A65}";  // the XA request manager's
constexpr char kTxnManagerId[] = "{6D2251D0-FA3F-11D1-B9A9-CEDEE459AA77}";

std::string TxnConfig(const std::string& dir) {
  const std::string instance = std::string(gx::engine::test::kServerRoot) + "TEST";
  return "[" + instance + "\\TXNMGR]\nIsEnabled = 1\nDirectoryRoot = \"" + dir + "/root\"\nMirrorDirectoryRoot = \"" +
         dir + "/mirror\"\n[" + instance + "\\TXNMGR\\ENG0]\nLogVolumeDiskName = \"logDisk\"\nIsRawPartition = 0\n" +
         "AdminMode = 0\nTraceSpecification = \"txnmgr=event tmxa=event\"\nTraceDestination = \"trace.out\"\n";
}

// A kind-10 message as an engine sends it: the sender's host and port, a
// PREPARE of a transaction engine 0 does not know, an application id.
std::string TranMessage(uint32_t host, uint16_t port) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXVALUE v{};
  v.ulVal = host;
  GXSetValList(list.get(), "host", GXVT_UI4, v);
  v = {};
  v.uiVal = port;
  GXSetValList(list.get(), "port", GXVT_UI2, v);
  std::string prepare = {1, 3, 0, 16};
  prepare.append(16, '\5');
  GXSetValListBLOB(list.get(), "tranMsg", prepare.data(), prepare.size());
  GXSetValListBLOB(list.get(), "applId", "peer-applid1", 12);
  GXPtr<IGXMarshal> marshal;
  list->QueryInterface(IID_IGXMarshal, marshal.put_void());
  unsigned long size = 0;
  marshal->MarshalSize(&size);
  std::string bytes(size, '\0');
  marshal->Marshal(reinterpret_cast<uint8_t*>(bytes.data()), size);
  return bytes;
}

bool Within(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(TxnCluster, AKitMessageInAnotherEnginesNameIsRefusedBeforeTheKit) {
  if (std::string why = ClusterRefused(); !why.empty()) GTEST_SKIP() << why;
  gx::engine::test::TempDir dir;
  Cluster cluster(2, {kProtMgrId, kReqManagerId, kTxnManagerId}, {}, {}, nullptr, TxnConfig(dir.Path()));
  cluster.Engines().Start(0);
  ASSERT_TRUE(cluster.Engines().Running(0)) << cluster.Dump();
  const std::string trace = dir.Path() + "/root/ENG0/trace.out";
  // The kit takes messages once the manager's start is complete.
  ASSERT_TRUE(Within([&] { return gx::engine::test::ReadFile(trace).find("Completed Initialization") != std::string::npos; },
                     60s))
      << gx::engine::test::ReadFile(trace);
  ClusterPeer peer(cluster);
  GXPtr<IGXConn> conn = peer.Connect(0);
  ASSERT_TRUE(conn);
  ASSERT_EQ(ClusterPeer::Send(conn.get(), 10, 1, TranMessage(AddressOf(HostOf(1)), kClusterPort)), GX_OK);
  EXPECT_TRUE(cluster.WaitLog(0, "0x800F0002", 10s)) << cluster.Dump();
  EXPECT_TRUE(Within([&] { return gx::engine::test::ReadFile(trace).find("as its sender: refused") != std::string::npos; }, 10s))
      << gx::engine::test::ReadFile(trace);
  EXPECT_EQ(gx::engine::test::ReadFile(trace).find("received PREPARE"), std::string::npos) << "the kit was not told";
  // In its own name the peer's message reaches the kit.
  ASSERT_EQ(ClusterPeer::Send(conn.get(), 10, 1, TranMessage(AddressOf(kPeerHost), kClusterPort)), GX_OK);
  EXPECT_TRUE(Within([&] { return gx::engine::test::ReadFile(trace).find("received PREPARE") != std::string::npos; }, 10s))
      << gx::engine::test::ReadFile(trace);
  cluster.Kill(0);
}

}  // namespace
}  // namespace gx::cluster::test
