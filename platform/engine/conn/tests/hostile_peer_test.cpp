// Peers that do not keep the rules: a wrong key, no key proof at all, bytes
// that are not a hello, silence, and bad frames after a good proof. Each
// closes its own connection only; the listener and the other connections
// go on.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "conn_test_support.h"
#include "gx/bigendian.h"
#include "key_proof.h"

namespace gx::conn::test {
namespace {

// A socket to the listener, driven by hand.
class RawPeer {
 public:
  explicit RawPeer(uint16_t port) {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    address.sin_port = htons(port);
    EXPECT_EQ(::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval limit{5, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  }
  ~RawPeer() { ::close(m_fd); }

  void Write(const std::string& bytes) { ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Plays the connector's side of the key proof with `key`.
  bool Prove(const std::vector<uint8_t>& key) {
    uint8_t mine[kHelloBytes] = {'G', 'X', 'C', '1'};
    for (size_t i = 4; i < kHelloBytes; ++i) mine[i] = static_cast<uint8_t>(i * 37);
    Write(std::string(reinterpret_cast<char*>(mine), sizeof mine));
    uint8_t theirs[kHelloBytes];
    if (!ReadAll(theirs, sizeof theirs)) return false;
    uint8_t proof[kProofBytes];
    KeyProof(key, Role::Connector, mine + 4, theirs + 4, proof);
    Write(std::string(reinterpret_cast<char*>(proof), sizeof proof));
    uint8_t back[kProofBytes];
    return ReadAll(back, sizeof back);
  }
  // True when the listener closed this socket (end of stream).
  bool ClosedByPeer() {
    char byte;
    for (;;) {
      ssize_t n = ::read(m_fd, &byte, 1);
      if (n == 0) return true;
      if (n < 0) return errno == ECONNRESET;
    }
  }

 private:
  bool ReadAll(uint8_t* p, size_t n) {
    while (n) {
      ssize_t got = ::read(m_fd, p, n);
      if (got <= 0) return false;
      p += got;
      n -= static_cast<size_t>(got);
    }
    return true;
  }
  int m_fd = -1;
};

std::string Header(uint32_t first, uint32_t type, uint32_t key, uint32_t length) {
  uint8_t bytes[16];
  be::put32(bytes, first);
  be::put32(bytes + 4, type);
  be::put32(bytes + 8, key);
  be::put32(bytes + 12, length);
  return std::string(reinterpret_cast<char*>(bytes), sizeof bytes);
}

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
      {"a hello and then silence", [](RawPeer& p) { p.Write(std::string("GXC1") + std::string(32, 'n')); }},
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
