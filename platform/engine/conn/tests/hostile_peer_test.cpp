// Peers that do not keep the rules: a wrong key, no key proof at all, bytes
// that are not a hello, silence, and bad frames after a good proof. Each
// closes its own connection only; the listener and the other connections
// go on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "conn_test_support.h"

namespace gx::conn::test {
namespace {

// A good connection from A still carries a request after the bad peer.
void ExpectGoodConnectionWorks(Side& a, Side& b, uint16_t port) {
  GXPtr<IGXConn> toB = a.Connect(port);
  ASSERT_TRUE(toB);
  ASSERT_EQ(toB->SendBuffer(GXCONN_ONEWAY, 0x06010001, 0, BufferOf("still here").get(), 0), GX_OK);
  // find B's end of it among the notices (the newest)
  GXPtr<IGXConn> fromA;
  ASSERT_TRUE(WaitFor([&] { return bool(fromA = b.notices.Conn(b.notices.Count(GXCONN_NOTIFY_CONN) - 1)); }));
  unsigned long f, t, k;
  GXPtr<IGXBuffer> buffer;
  ASSERT_EQ(fromA->RecvBuffer(&f, &t, &k, buffer.put()), GX_OK);
  EXPECT_EQ(TextOf(buffer.get()), "still here");
}

TEST(HostilePeerTest, PeersThatDoNotProveTheKeyAreClosedAndLogged) {
  Side b(KeyOf(7), 1);
  uint16_t port = b.Listen();
  struct Case {
    const char* what;
    std::function<void(RawPeer&)> act;
  } cases[] = {
      {"wrong key", [](RawPeer& p) { p.Prove(KeyOf(8)); }},
      {"bytes before the proof", [](RawPeer& p) { p.Write("GET / HTTP/1.1\r\nHost: x\r\n\r\n" + std::string(40, 'x')); }},
      {"a frame instead of a hello", [](RawPeer& p) { p.Write(Header(GXCONN_ONEWAY, 0x06010001, 0, 4) + "ping" + std::string(40, 0)); }},
      {"silence", [](RawPeer&) {}},
      {"a hello and then silence", [](RawPeer& p) {
         uint8_t nonce[kNonceBytes] = {1, 2, 3};
         uint8_t hello[kHelloBytes];
         EncodeHello(nonce, {}, hello);
         p.Write(std::string(reinterpret_cast<char*>(hello), sizeof hello));
       }},
  };
  size_t refused = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawPeer peer(port);
    c.act(peer);
    EXPECT_TRUE(peer.ClosedByPeer());
    ++refused;
    EXPECT_TRUE(WaitFor([&] { return b.log->RecordsOf(MSG_CONN_PROOF_FAILED).size() == refused; }));
  }
  EXPECT_EQ(b.notices.Count(GXCONN_NOTIFY_CONN), 0u);
  // A manager holding another key is refused from both ends.
  Side stranger(KeyOf(9), 1);
  GXPtr<IGXConn> conn;
  EXPECT_EQ(stranger.manager->MakeConn(kLoopback, port, conn.put(), nullptr), GXE_CONN_PROOF);
  Side a(KeyOf(7), 1);
  ExpectGoodConnectionWorks(a, b, port);
}

TEST(HostilePeerTest, BadFramesAfterTheProofCloseOnlyTheirConnection) {
  Side b(KeyOf(7), 1);
  b.env->maxMessageBytes = 1 << 16;
  uint16_t port = b.Listen();
  Side a(KeyOf(7), 1);
  GXPtr<IGXConn> good = a.Connect(port);
  ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 1; }));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a huge length", Header(GXCONN_ONEWAY, 0x06010001, 0, 0xFFFFFFF0u)},
      {"just over the limit", Header(GXCONN_ONEWAY, 0x06010001, 0, (1u << 16) + 1) + std::string(100, 'x')},
      {"a short header, then the end", Header(GXCONN_ONEWAY, 0x06010001, 0, 4).substr(0, 7)},
      {"a short body, then the end", Header(GXCONN_ONEWAY, 0x06010001, 0, 400) + "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t before = b.notices.Count(GXCONN_NOTIFY_CONN);
    {
      RawPeer peer(port);
      ASSERT_TRUE(peer.Prove(KeyOf(7)));
      ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == before + 1; }));
      peer.Write(c.bytes);
    }  // closes
    GXPtr<IGXConn> hostile = b.notices.Conn(before);
    unsigned long f, t, k;
    GXPtr<IGXBuffer> buffer;
    EXPECT_EQ(hostile->RecvBuffer(&f, &t, &k, buffer.put()), GXE_CONN_CLOSED);
  }
  EXPECT_EQ(b.log->RecordsOf(MSG_CONN_BAD_FRAME).size(), 2u);  // the two over the limit
  // The first good connection lives on.
  ASSERT_EQ(good->SendBuffer(GXCONN_ONEWAY, 0x06010001, 0, BufferOf("after").get(), 0), GX_OK);
  GXPtr<IGXConn> fromA = b.notices.Conn(0);
  unsigned long f, t, k;
  GXPtr<IGXBuffer> buffer;
  ASSERT_EQ(fromA->RecvBuffer(&f, &t, &k, buffer.put()), GX_OK);
  EXPECT_EQ(TextOf(buffer.get()), "after");
}

}  // namespace
}  // namespace gx::conn::test
