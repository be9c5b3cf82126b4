// The driver's connect over FreeTDS's Client-Library: a server named in
// FREETDSCONF on a loopback port nothing listens on fails with one client
// message a try and the record "[new connection]", the password masked.
#include "driver_test_context.h"
#include "gx/test_support/free_port.h"
#include "syb_module.h"

namespace {

// A port nothing listens on, and that no other test will take.
int ClosedPort() { return gx::test_support::FreePort(); }

class SybFreeTds : public GXDriverTestContext {
 protected:
  void TearDown() override {
    if (module) module->Uninit(nullptr);
    module.reset();
    GXDriverTestContext::TearDown();
  }
  GXPtr<GXDSSYBModule> module;
};

TEST_F(SybFreeTds, AServerOutOfReachFailsWithItsClientMessage) {
  std::ofstream(Path("freetds.conf")) << "[global]\n[nowhere]\n\thost = 127.0.0.1\n\tport = " << ClosedPort()
                                      << "\n\ttds version = 5.0\n";
  setenv("FREETDSCONF", Path("freetds.conf").c_str(), 1);
  Begin("DAE\\SYBASE_CTLIB", "", {}, false);
  module = GXPtr<GXDSSYBModule>::Adopt(new GXDSSYBModule);
  ASSERT_EQ(module->Init(context.get()), GX_OK);
  ASSERT_TRUE(module->ClientContext());
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", "books");
  GXSetValListString(props.get(), "DB", "nowhere:pubs");
  GXSetValListString(props.get(), "USER", "sa");
  GXSetValListString(props.get(), "PSWD", "secret");
  GXPtr<IGXDataConn> conn;
  EXPECT_EQ(module->CreateConn(0x1, 32, props.get(), conn.put()), 0x80240019u);
  EXPECT_FALSE(conn);
  EXPECT_EQ(Records(0x80310002, "Sybase Client message"), 2u) << "one a try:\n" << AllRecords();
  EXPECT_EQ(Records(0x8031001B, "[new connection]"), 1u) << AllRecords();
  EXPECT_EQ(Records(0x8031001B, "PASS=xxxxxx"), 1u);
  EXPECT_EQ(Records(0x8031001B, "secret"), 0u);
}

}  // namespace
