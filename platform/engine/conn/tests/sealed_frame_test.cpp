// Frames after the proof are sealed: nothing of a body is seen on the wire,
// and a frame altered in one byte, replayed or dropped does not open. The
// connection that met it closes (logged) and a new one works.
#include <gtest/gtest.h>

#include <cstring>

#include "conn_test_support.h"

namespace gx::conn::test {
namespace {

SessionKeys SomeKeys() {
  SessionKeys keys;
  std::memset(keys.connectorToAcceptor, 0x11, sizeof keys.connectorToAcceptor);
  std::memset(keys.acceptorToConnector, 0x22, sizeof keys.acceptorToConnector);
  return keys;
}

TEST(SealedFrameTest, AFrameOpensOnlyAsItWasSealed) {
  auto connector = FrameSeal::Make(SomeKeys(), Role::Connector);
  auto acceptor = FrameSeal::Make(SomeKeys(), Role::Acceptor);
  ASSERT_TRUE(connector && acceptor);
  struct Case {
    const char* what;
    size_t body;
    size_t flip;        // the byte of header, body and tag flipped (SIZE_MAX: none)
    uint64_t openedAs;  // the number the reader expects
    bool opens;
  } cases[] = {
      {"as sealed", 100, SIZE_MAX, 7, true},
      {"an empty body as sealed", 0, SIZE_MAX, 7, true},
      {"a header byte altered", 100, 3, 7, false},
      {"a length byte altered", 100, 15, 7, false},
      {"a body byte altered", 100, 16 + 50, 7, false},
      {"a tag byte altered", 100, 16 + 100 + 4, 7, false},
      {"an empty body's tag altered", 0, 16, 7, false},
      {"replayed: read as the next frame", 100, SIZE_MAX, 8, false},
      {"one dropped before it", 100, SIZE_MAX, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string body(c.body, 'b');
    uint8_t header[16];
    EncodeFrameHeader({GXCONN_ONEWAY, 0x06010001, 9, static_cast<uint32_t>(c.body)}, header);
    std::vector<uint8_t> wire(16 + c.body + kSealTagBytes);
    std::memcpy(wire.data(), header, 16);
    ASSERT_TRUE(connector->sendQueued.Seal(7, header, reinterpret_cast<const uint8_t*>(body.data()), c.body,
                                           wire.data() + 16));
    if (c.body) {
      EXPECT_NE(std::memcmp(wire.data() + 16, body.data(), c.body), 0) << "the body went in clear";
    }
    if (c.flip != SIZE_MAX) wire[c.flip] ^= 0x01;
    EXPECT_EQ(acceptor->receive.Open(c.openedAs, wire.data(), wire.data() + 16, c.body, wire.data() + 16 + c.body),
              c.opens);
    if (c.opens) {
      EXPECT_EQ(std::string(wire.begin() + 16, wire.begin() + 16 + static_cast<long>(c.body)), body);
    }
  }
  // A body sealed in pieces opens as one.
  std::string large(300 * 1024, 'L');
  for (size_t i = 0; i < large.size(); i += 997) large[i] = static_cast<char>('a' + i % 26);
  uint8_t header[16];
  EncodeFrameHeader({GXCONN_LAST_REPLY, 0, 3, static_cast<uint32_t>(large.size())}, header);
  std::vector<uint8_t> sealed(large.size() + kSealTagBytes);
  ASSERT_TRUE(connector->sendOwn.Begin(0, header));
  for (size_t done = 0; done < large.size(); done += 65536) {
    const size_t n = std::min<size_t>(65536, large.size() - done);
    ASSERT_TRUE(connector->sendOwn.Update(reinterpret_cast<const uint8_t*>(large.data()) + done, n, sealed.data() + done));
  }
  ASSERT_TRUE(connector->sendOwn.FinishSeal(sealed.data() + large.size()));
  ASSERT_TRUE(acceptor->receive.Open(0, header, sealed.data(), large.size(), sealed.data() + large.size()));
  EXPECT_EQ(std::string(sealed.begin(), sealed.begin() + static_cast<long>(large.size())), large);
}

// A key holder's frames reach the listener's connection until one is not
// as sealed; then that connection closes, and the next one works.
TEST(SealedFrameTest, AFrameAlteredReplayedOrDroppedClosesTheConnection) {
  Side b(KeyOf(7), 1);
  const uint16_t port = b.Listen();
  struct Case {
    const char* what;
    std::function<std::string(RawPeer&)> frames;  // after one good frame
  } cases[] = {
      {"altered in one byte",
       [](RawPeer& p) {
         std::string f = p.Frame(GXCONN_ONEWAY, 0x06010001, 0, "second");
         f[20] ^= 0x40;
         return f;
       }},
      {"replayed",
       [](RawPeer& p) {
         std::string f = p.Frame(GXCONN_ONEWAY, 0x06010001, 0, "second");
         return f + f;
       }},
      {"one dropped", [](RawPeer& p) {
         p.Frame(GXCONN_ONEWAY, 0x06010001, 0, "never sent");
         return p.Frame(GXCONN_ONEWAY, 0x06010001, 0, "third");
       }},
  };
  size_t conns = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t badBefore = b.log->RecordsOf(MSG_CONN_BAD_FRAME).size();
    RawPeer peer(port);
    ASSERT_TRUE(peer.Prove(KeyOf(7)));
    ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == conns + 1; }));
    GXPtr<IGXConn> fromPeer = b.notices.Conn(conns++);
    peer.Write(peer.Frame(GXCONN_ONEWAY, 0x06010001, 0, "first"));
    peer.Write(c.frames(peer));
    unsigned long f, t, k;
    GXPtr<IGXBuffer> buffer;
    ASSERT_EQ(fromPeer->RecvBuffer(&f, &t, &k, buffer.put()), GX_OK);
    EXPECT_EQ(TextOf(buffer.get()), "first");
    size_t more = 0;
    while (fromPeer->RecvBuffer(&f, &t, &k, buffer.put()) == GX_OK) ++more;
    EXPECT_LE(more, 1u) << "only a replay's first copy opens";
    EXPECT_TRUE(peer.ClosedByPeer());
    EXPECT_EQ(b.log->RecordsOf(MSG_CONN_BAD_FRAME).size(), badBefore + 1);
  }
  // An engine connects afresh and its request is answered.
  Side a(KeyOf(7), 1);
  GXPtr<IGXConn> toB = a.Connect(port);
  ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == conns + 1; }));
  GXPtr<IGXConn> fromA = b.notices.Conn(conns);
  GXPtr<IGXEvent> event;
  ASSERT_EQ(toB->SendBufferRequest(0x06010001, BufferOf("ask").get(), event.put()), GX_OK);
  unsigned long f, t, k;
  GXPtr<IGXBuffer> request;
  ASSERT_EQ(fromA->RecvBuffer(&f, &t, &k, request.put()), GX_OK);
  ASSERT_EQ(fromA->Send(GXCONN_LAST_REPLY, 0, k, reinterpret_cast<const uint8_t*>("answer"), 6, 0), GX_OK);
  GXPtr<IGXBuffer> reply;
  EXPECT_EQ(toB->GetNextBuffer(event.get(), 1, reply.put(), nullptr), GXCONN_S_LAST);
  EXPECT_EQ(TextOf(reply.get()), "answer");
}

// What an engine sends (a request's cookies, say) is not on the wire in clear.
TEST(SealedFrameTest, NothingOfABodyTravelsInClear) {
  Side b(KeyOf(7), 1);
  const uint16_t port = b.Listen();
  RawPeer peer(port);
  ASSERT_TRUE(peer.Prove(KeyOf(7)));
  ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 1; }));
  const std::string secret = "HTTP_COOKIE=gx_session_id_shop=5f3a9c0d; REMOTE_ADDR=192.0.2.7";
  for (int i = 0; i < 2; ++i)  // one written from the sender's bytes, one from the queue
    ASSERT_EQ(b.notices.Conn(0)->Send(GXCONN_ONEWAY, 0x06010001, 0, reinterpret_cast<const uint8_t*>(secret.data()),
                                      secret.size(), 0),
              GX_OK);
  std::string raw;
  ASSERT_TRUE(peer.ReadRawFrame(&raw));
  EXPECT_EQ(raw.find("gx_session_id"), std::string::npos);
  EXPECT_EQ(raw.find("192.0.2.7"), std::string::npos);
}

}  // namespace
}  // namespace gx::conn::test
