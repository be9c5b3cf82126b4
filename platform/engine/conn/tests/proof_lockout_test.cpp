// Clients that connect and never prove, from one loopback address and from
// five, cannot keep a key holder out of a listener: a newcomer takes the
// place of the oldest pending proof of its address (or of all), so a key
// holder from a flooded address and one from elsewhere both prove within a
// second while the silent ones stay connected.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "conn_test_support.h"

namespace gx::conn::test {
namespace {

constexpr uint32_t kFirstSilentAddress = 0x7F000002;  // 127.0.0.2 and up

TEST(ProofLockoutTest, SilentClientsDoNotKeepAKeyHolderOut) {
  struct Case {
    const char* what;
    int silent;
    uint32_t addresses;
    int perAddress;
  } cases[] = {
      {"64 from one address", 64, 1, 8},
      {"1000 from one address", 1000, 1, 8},
      {"64 from five addresses", 64, 5, 8},
      {"1000 from five addresses", 1000, 5, 8},
      {"1000 from five addresses, every pending place taken", 1000, 5, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Side b(KeyOf(7), 1);
    b.env->proofTimeoutSeconds = 60;  // the silent ones stay until the case ends
    b.env->maxProofsPerAddress = c.perAddress;
    const uint16_t port = b.Listen();
    std::vector<std::unique_ptr<RawPeer>> silent;
    for (int i = 0; i < c.silent; ++i)
      silent.push_back(std::make_unique<RawPeer>(port, kFirstSilentAddress + static_cast<uint32_t>(i) % c.addresses));
    RawPeer fromFlooded(port, kFirstSilentAddress);
    EXPECT_TRUE(fromFlooded.Prove(KeyOf(7), {}, 1s));
    Side a(KeyOf(7), 1);  // connects and proves within a second, or fails
    GXPtr<IGXConn> conn;
    EXPECT_EQ(a.manager->MakeConn(kLoopback, port, conn.put(), nullptr), GX_OK);
    EXPECT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 2; }, 2s));
  }
}

// A client that says nothing is closed after CONN\ProofTimeoutSeconds.
TEST(ProofLockoutTest, ASilentClientIsClosedWhenItsTimeRunsOut) {
  Side b(KeyOf(7), 1);
  const uint16_t port = b.Listen();
  RawPeer silent(port);
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_TRUE(silent.ClosedByPeer());
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 900ms);
  std::vector<GXLogRecord> records = b.log->RecordsOf(MSG_CONN_PROOF_FAILED);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_NE(records[0].text.find("ProofTimeoutSeconds"), std::string::npos) << records[0].text;
}

}  // namespace
}  // namespace gx::conn::test
