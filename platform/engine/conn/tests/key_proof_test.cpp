// Hellos and proofs that must not open a connection, against a listener
// and against a connector: each is refused and logged once, and the
// listener never sends its proof to a client whose own proof failed.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include <sys/wait.h>

#include "conn_test_support.h"

namespace gx::conn::test {
namespace {

constexpr EngineIdentity kListed{kLoopback, 5000};
constexpr EngineIdentity kUnlisted{kLoopback, 5001};

std::string HelloBytes(const char* mark, EngineIdentity identity, uint8_t fill) {
  uint8_t nonce[kNonceBytes];
  std::memset(nonce, fill, sizeof nonce);
  uint8_t hello[kHelloBytes];
  EncodeHello(nonce, identity, hello);
  std::memcpy(hello, mark, 4);
  return std::string(reinterpret_cast<char*>(hello), sizeof hello);
}

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// The connector's two messages of a proof that passed, as they went out.
std::string RecordedProof(uint16_t port) {
  RawPeer peer(port);
  KeyExchange exchange(KeyOf(7), Role::Connector, {}, {kLoopback, port});
  std::string sent = Bytes(exchange.Output());
  peer.Write(sent);
  exchange.Sent();
  uint8_t hello[kHelloBytes];
  EXPECT_TRUE(peer.ReadAll(hello, sizeof hello));
  EXPECT_EQ(exchange.Take(hello), GX_OK);
  sent += Bytes(exchange.Output());
  peer.Write(Bytes(exchange.Output()));
  uint8_t proof[kProofBytes];
  EXPECT_TRUE(peer.ReadAll(proof, sizeof proof));
  EXPECT_EQ(exchange.Take(proof), GX_OK);
  EXPECT_TRUE(exchange.Done());
  return sent;
}

TEST(KeyProofTest, AListenerRefusesEachBadHelloAndProofOnce) {
  Side b(KeyOf(7), 1);
  b.env->knownEngine = [](const EngineIdentity& who) { return who == kListed; };
  const uint16_t port = b.Listen();
  struct Case {
    const char* what;
    std::function<void(RawPeer&)> act;
    const char* problem;
  } cases[] = {
      {"a wrong key", [](RawPeer& p) { EXPECT_FALSE(p.Prove(KeyOf(8))); }, "a wrong proof"},
      {"the old mark", [](RawPeer& p) { p.Write(HelloBytes("GXC1", {}, 1)); }, "another version"},
      {"an engine the installation does not list", [](RawPeer& p) { EXPECT_FALSE(p.Prove(KeyOf(7), kUnlisted)); },
       "does not list"},
      {"a replayed hello and proof", [port](RawPeer& p) { p.Write(RecordedProof(port)); }, "a wrong proof"},
      {"the listener's own hello reflected",
       [port](RawPeer& p) {
         // Another client's handshake is in progress: its hello from the
         // listener comes back to the listener as a client's.
         RawPeer first(port);
         first.Write(HelloBytes("GXC2", {}, 2));
         uint8_t theirs[kHelloBytes];
         ASSERT_TRUE(first.ReadAll(theirs, sizeof theirs));
         p.Write(std::string(reinterpret_cast<char*>(theirs), sizeof theirs));
         EXPECT_TRUE(p.ClosedByPeer());
       },
       "another handshake"},
      {"a proof before it saw the listener's",
       [](RawPeer& p) {
         p.Write(HelloBytes("GXC2", {}, 3));
         uint8_t theirs[kHelloBytes];
         ASSERT_TRUE(p.ReadAll(theirs, sizeof theirs));
         p.Write(std::string(kProofBytes, 'p'));
         EXPECT_EQ(p.ReadToEnd(), "") << "the listener sent its proof before it checked the client's";
       },
       "a wrong proof"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t before = b.log->RecordsOf(MSG_CONN_PROOF_FAILED).size();
    {
      RawPeer peer(port);
      c.act(peer);
      EXPECT_TRUE(peer.ClosedByPeer());
    }
    ASSERT_TRUE(WaitFor([&] { return b.log->RecordsOf(MSG_CONN_PROOF_FAILED).size() > before; }));
    std::this_thread::sleep_for(20ms);
    std::vector<GXLogRecord> records = b.log->RecordsOf(MSG_CONN_PROOF_FAILED);
    // The reflected case's first client is closed too, once the case ends.
    const size_t expected = std::string(c.what).find("reflected") != std::string::npos ? 2 : 1;
    EXPECT_EQ(records.size(), before + expected);
    bool named = false;
    for (size_t i = before; i < records.size(); ++i) named |= records[i].text.find(c.problem) != std::string::npos;
    EXPECT_TRUE(named) << records.back().text;
  }
  EXPECT_EQ(b.notices.Count(GXCONN_NOTIFY_CONN), 1u) << "only the proof that was recorded passed";
  // A listed engine and a tool get in.
  RawPeer listed(port);
  EXPECT_TRUE(listed.Prove(KeyOf(7), kListed));
  ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 2; }));
  RawPeer tool(port);
  EXPECT_TRUE(tool.Prove(KeyOf(7)));
  ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 3; }));
  unsigned long host = 0;
  unsigned short peerPort = 0;
  ASSERT_EQ(b.notices.Conn(1)->GetPeerEngine(&host, &peerPort), GX_OK);
  EXPECT_EQ((EngineIdentity{static_cast<uint32_t>(host), peerPort}), kListed);
  EXPECT_EQ(b.notices.Conn(2)->GetPeerEngine(&host, &peerPort), GXE_NOTAVAILABLE) << "a tool is no engine";
  EXPECT_TRUE((EngineIdentity{static_cast<uint32_t>(host), peerPort}).IsTool());
}

// A listener of another process that answers the first connection as
// `act` says (in this process the connector's handshake would be known).
class RawListener {
 public:
  explicit RawListener(const std::function<void(int fd, uint16_t port)>& act) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(kLoopback);
    socklen_t length = sizeof address;
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::listen(fd, 4), 0);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_child = ::fork();
    if (m_child == 0) {
      int conn = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn >= 0) {
        timeval limit{5, 0};
        setsockopt(conn, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        act(conn, m_port);
      }
      _exit(0);
    }
    ::close(fd);
  }
  ~RawListener() {
    if (m_child > 0) ::waitpid(m_child, nullptr, 0);
  }
  uint16_t Port() const { return m_port; }

 private:
  uint16_t m_port = 0;
  pid_t m_child = -1;
};

TEST(KeyProofTest, AConnectorRefusesAnEngineOtherThanTheOneDialledAndItsOwnHello) {
  struct Case {
    const char* what;
    std::function<void(int fd, uint16_t port)> answer;
    const char* problem;
  } cases[] = {
      {"another engine answers",
       [](int fd, uint16_t port) {
         KeyExchange exchange(KeyOf(7), Role::Acceptor, {kLoopback, static_cast<uint16_t>(port + 1)}, {});
         ProveKey(fd, exchange, std::chrono::steady_clock::now() + 2s);
       },
       "not the one dialled"},
      {"its own hello comes back",
       [](int fd, uint16_t) {
         uint8_t hello[kHelloBytes];
         if (ReadFull(fd, hello, sizeof hello) != GX_OK) return;
         iovec back{hello, sizeof hello};
         WriteFull(fd, &back, 1);
         uint8_t rest[64];
         ReadFull(fd, rest, sizeof rest, std::chrono::steady_clock::now() + 2s);
       },
       "its own hello came back"},
      {"the listener holds another key",
       [](int fd, uint16_t port) {
         KeyExchange exchange(KeyOf(9), Role::Acceptor, {kLoopback, port}, {});
         ProveKey(fd, exchange, std::chrono::steady_clock::now() + 2s);
       },
       "refused this end's proof"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Side a(KeyOf(7), 2);
    RawListener listener(c.answer);
    GXPtr<IGXConn> conn;
    EXPECT_EQ(a.manager->MakeConn(kLoopback, listener.Port(), conn.put(), nullptr), GXE_CONN_PROOF);
    std::vector<GXLogRecord> records = a.log->RecordsOf(MSG_CONN_PROOF_FAILED);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_NE(records[0].text.find(c.problem), std::string::npos) << records[0].text;
  }
}

// Two ends of one process whose connector dials its own listener (the
// protocol manager's first connection does) prove to each other.
TEST(KeyProofTest, AProcessConnectsToItself) {
  Side a;
  const uint16_t port = a.Listen();
  GXPtr<IGXConn> conn = a.Connect(port);
  ASSERT_TRUE(conn);
  unsigned long host = 0;
  unsigned short peerPort = 0;
  ASSERT_EQ(conn->GetPeerEngine(&host, &peerPort), GX_OK);
  EXPECT_EQ(host, kLoopback);
  EXPECT_EQ(peerPort, port);
}

// A connection dialled before this process listened named it a tool, and
// its peer takes it for no engine. Once the process listens, that
// connection is closed and the next MakeConn dials again as the engine.
TEST(KeyProofTest, ConnectionsDialledBeforeTheFirstListenerAreRemadeAsTheEngine) {
  Side a, b;
  b.env->knownEngine = [](const EngineIdentity&) { return true; };
  const uint16_t bPort = b.Listen();
  GXPtr<IGXConn> early = a.Connect(bPort);
  ASSERT_TRUE(early);
  ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 1; }));
  unsigned long host = 0;
  unsigned short peerPort = 0;
  EXPECT_EQ(b.notices.Conn(0)->GetPeerEngine(&host, &peerPort), GXE_NOTAVAILABLE) << "dialled as a tool";

  const uint16_t aPort = a.Listen();
  auto buffer = GXPtr<IGXBuffer>::Adopt(GXCreateBuffer());
  ASSERT_EQ(buffer->Alloc(4), GX_OK);
  EXPECT_NE(early->SendBuffer(0, 0x0A010001, 0, buffer.get(), 0), GX_OK) << "the tool's one is closed";
  GXPtr<IGXConn> later = a.Connect(bPort);
  ASSERT_TRUE(later);
  EXPECT_NE(later.get(), early.get());
  ASSERT_TRUE(WaitFor([&] { return b.notices.Count(GXCONN_NOTIFY_CONN) == 2; }));
  ASSERT_EQ(b.notices.Conn(1)->GetPeerEngine(&host, &peerPort), GX_OK);
  EXPECT_EQ((EngineIdentity{static_cast<uint32_t>(host), peerPort}), (EngineIdentity{kLoopback, aPort}));
}

}  // namespace
}  // namespace gx::conn::test
