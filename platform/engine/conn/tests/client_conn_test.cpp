// Client connections: a listener for administration clients takes a client
// hello (frames in clear, nothing proved) beside the key proof, an engine's
// listener refuses it, and a bad opening closes only its own connection.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <functional>
#include <thread>

#include "client_hello.h"
#include "conn_test_support.h"

namespace gx::conn::test {
namespace {

// Runs connections over loopback between a Side that listens for clients and either raw sockets
// that write the opening bytes themselves or a second Side that goes through MakeClientConn.
// ListenClients gives the port to connect to, and PeerOf and LocalPort give the two views of one
// address that tests compare. AnswerAll and Ask form an echo whose added "!" shows that a text
// reached the other end and came back. Refusals happen on the listener's side, so tests wait for
// the log record before they check what else did or did not happen.
const std::string kHello(reinterpret_cast<const char*>(kClientHelloMark), kClientHelloBytes);

// Asks for port 0, so the system picks a free one and the real number is read back from the
// acceptor. The side keeps a reference to the listener, which AnswerAll and the tests use later.
// On failure it returns 0.
uint16_t ListenClients(Side& side, uint32_t address = kLoopback) {
  GXPtr<IGXConnAccept> listener;
  EXPECT_EQ(side.manager->MakeClientAccept(address, 0, listener.put()), GX_OK);
  side.listener = listener;
  return listener ? static_cast<GXConnAcceptor*>(listener.get())->Port() : 0;
}

// The local port of a raw peer's socket, as the listener sees it.
uint16_t LocalPort(int fd) {
  sockaddr_in local{};
  socklen_t length = sizeof local;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  // The socket address holds the port in network byte order; GetPeer's port is compared with it in
  // host order.
  return ntohs(local.sin_port);
}

struct Peer {
  uint32_t address = 0;
  uint16_t port = 0;
  bool keyProven = false;
};

// If the connection lacks the peer interface, the check fails here and the zeroed Peer goes back,
// so a later comparison with kLoopback fails too.
Peer PeerOf(IGXConn* conn) {
  Peer peer;
  GXPtr<IGXConnPeer> face;
  EXPECT_EQ(conn->QueryInterface(IID_IGXConnPeer, face.put_void()), GX_OK);
  if (face) {
    EXPECT_EQ(face->GetPeer(&peer.address, &peer.port, &peer.keyProven), GX_OK);
  }
  return peer;
}

// Answers every message of every accepted connection with its body and "!".
void AnswerAll(IGXConnAccept* listener) {
  // Both kinds of thread are detached and nobody joins them, so each holds its own reference to
  // what it uses. The outer one ends when Accept fails, an inner one when its connection's
  // RecvBuffer fails.
  std::thread([listener = GXPtr<IGXConnAccept>::Share(listener)] {
    for (;;) {
      GXPtr<IGXConn> conn;
      if (listener->Accept(conn.put()) != GX_OK) return;
      std::thread([conn] {
        for (;;) {
          unsigned long first, type, key;
          GXPtr<IGXBuffer> message;
          if (conn->RecvBuffer(&first, &type, &key, message.put()) != GX_OK) return;
          std::string answer = TextOf(message.get()) + "!";
          // The reply must carry the key the request came with: that is how the asking side finds
          // the waiting request.
          conn->Send(GXCONN_LAST_REPLY, 0, key, reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), 0);
        }
      }).detach();
    }
  }).detach();
}

// Failures come back as bracketed texts, which can't equal the text plus "!", so callers need just
// one comparison.
std::string Ask(IGXConn* conn, const std::string& text) {
  GXPtr<IGXEvent> event;
  if (conn->SendBufferRequest(0x04000190, BufferOf(text).get(), event.put()) != GX_OK) return "(not sent)";
  GXPtr<IGXBuffer> reply;
  // Only a first answer that is also the last counts; a partial one (GX_OK) would be reported as
  // no reply.
  if (conn->GetNextBuffer(event.get(), 1, reply.put(), nullptr) != GXCONN_S_LAST) return "(no reply)";
  return TextOf(reply.get());
}

TEST(ClientConnTest, OpeningsOnClientAndEngineListeners) {
  struct Case {
    const char* what;
    bool clientListener;
    // The result is compared with `accepted`, so a refused opening has to return false, as the
    // engine listener case does by negating ClosedByPeer.
    std::function<bool(RawPeer&)> open;  // false: the opening failed on the client's side
    bool accepted;
    bool keyProven;
  } cases[] = {
      {"a client hello on a client listener", true,
       [](RawPeer& p) {
         p.Write(kHello);
         uint8_t answer[kClientHelloBytes];
         return p.ReadAll(answer, sizeof answer) && std::memcmp(answer, kClientHelloMark, sizeof answer) == 0;
       },
       true, false},
      {"the key proof on a client listener", true, [](RawPeer& p) { return p.Prove(KeyOf(7)); }, true, true},
      {"a client hello on an engine listener", false,
       [](RawPeer& p) {
         p.Write(kHello);
         return !p.ClosedByPeer();
       },
       false, false},
      {"a wrong key on a client listener", true, [](RawPeer& p) { return p.Prove(KeyOf(8)); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Side b(KeyOf(7), 1);
    const uint16_t port = c.clientListener ? ListenClients(b) : b.Listen();
    RawPeer peer(port);
    EXPECT_EQ(c.open(peer), c.accepted);
    if (!c.accepted) {
      // The record shows that the listener has dealt with the opening; without this wait the zero
      // count below could pass merely because nothing had happened yet.
      ASSERT_TRUE(WaitFor([&] { return !b.log->RecordsOf(MSG_CONN_PROOF_FAILED).empty(); }));
      EXPECT_EQ(b.notices.Count(GXCONN_NOTIFY_CONN), 0u);
      continue;
    }
    GXPtr<IGXConn> conn = b.Accepted();
    ASSERT_TRUE(conn);
    Peer seen = PeerOf(conn.get());
    EXPECT_EQ(seen.address, kLoopback);
    EXPECT_NE(seen.port, 0);
    // The peer's port is the one its own socket was given, so it must differ from the port it
    // connected to.
    EXPECT_NE(seen.port, port);
    EXPECT_EQ(seen.keyProven, c.keyProven);
    unsigned long host = 0;
    unsigned short enginePort = 0;
    // Neither a client nor a key holder that names no engine (a tool) is
    // an engine whose messages could name it.
    EXPECT_EQ(conn->GetPeerEngine(&host, &enginePort), GXE_NOTAVAILABLE);
  }
}

TEST(ClientConnTest, GetPeerGivesTheClientsOwnPort) {
  Side b;
  const uint16_t port = ListenClients(b);
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(kLoopback);
  address.sin_port = htons(port);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The hello's answer is left unread here: the connection is handed out without the client having
  // to take it.
  ASSERT_EQ(::write(fd, kHello.data(), kHello.size()), ssize_t(kHello.size()));
  GXPtr<IGXConn> conn = b.Accepted();
  Peer seen = PeerOf(conn.get());
  EXPECT_EQ(seen.address, kLoopback);
  EXPECT_EQ(seen.port, LocalPort(fd));
  EXPECT_FALSE(seen.keyProven);
  ::close(fd);

  // The client's own end names the listener.
  Side a;
  GXPtr<IGXConn> out;
  ASSERT_EQ(a.manager->MakeClientConn(kLoopback, port, out.put()), GX_OK);
  // Seen from the client, the peer is the listener, and it has proved no key either.
  seen = PeerOf(out.get());
  EXPECT_EQ(seen.address, kLoopback);
  EXPECT_EQ(seen.port, port);
  EXPECT_FALSE(seen.keyProven);
}

// All 16 threads share one connection and send 50 requests each, 800 in total. Every text is
// unique, so a reply delivered to the wrong caller shows up as a mismatch.
TEST(ClientConnTest, ConcurrentClientRequestsGetTheirOwnReplies) {
  Side a, b;
  const uint16_t port = ListenClients(b);
  AnswerAll(b.listener.get());
  GXPtr<IGXConn> conn;
  ASSERT_EQ(a.manager->MakeClientConn(kLoopback, port, conn.put()), GX_OK);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        const std::string text = "client " + std::to_string(t) + " request " + std::to_string(i);
        if (Ask(conn.get(), text) != text + "!") ++wrong;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST(ClientConnTest, ClientsThatOpenTogetherAreAllTaken) {
  // More at once than one address may have pending proofs: each sent its
  // hello at once, so none is pushed out by those after it.
  Side a, b;
  const uint16_t port = ListenClients(b);
  AnswerAll(b.listener.get());
  constexpr int kClients = 32;
  std::atomic<int> failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kClients; ++t)
    threads.emplace_back([&, t] {
      GXPtr<IGXConn> conn;
      // A connection that isn't made and a wrong reply both count as failures; the early return
      // keeps Ask from using an empty pointer.
      if (a.manager->MakeClientConn(kLoopback, port, conn.put()) != GX_OK) {
        ++failed;
        return;
      }
      const std::string text = "client " + std::to_string(t);
      if (Ask(conn.get(), text) != text + "!") ++failed;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failed.load(), 0);
}

TEST(ClientConnTest, ClientConnectionsReachOnlyWhatTheyMayReach) {
  Side a, b;
  const uint16_t clientPort = ListenClients(b);
  const uint16_t enginePort = b.Listen();
  GXPtr<IGXConn> conn;
  // The listener binds 127.0.0.1 alone: another loopback address is no way in.
  EXPECT_EQ(a.manager->MakeClientConn(0x7F000002, clientPort, conn.put()), GXE_CONN_UNREACHABLE);
  EXPECT_FALSE(conn);
  // The engine port is reachable, so the error must be the proof one and not GXE_CONN_UNREACHABLE
  // as above.
  EXPECT_EQ(a.manager->MakeClientConn(kLoopback, enginePort, conn.put()), GXE_CONN_PROOF);
  EXPECT_FALSE(conn);
  ASSERT_TRUE(WaitFor([&] { return !b.log->RecordsOf(MSG_CONN_PROOF_FAILED).empty(); }));
  // The text must say that a client hello was the reason, so that this refusal can be told from a
  // wrong key in the log.
  EXPECT_NE(b.log->RecordsOf(MSG_CONN_PROOF_FAILED)[0].text.find("client hello"), std::string::npos);
  // A manager without a key still makes client connections.
  Side keyless(std::vector<uint8_t>{});
  EXPECT_EQ(keyless.manager->MakeClientConn(kLoopback, clientPort, conn.put()), GX_OK);
}

TEST(ClientConnTest, AListenerWithoutAKeyTakesClientsAndRefusesProofs) {
  Side b(std::vector<uint8_t>{});
  const uint16_t port = ListenClients(b);
  AnswerAll(b.listener.get());
  RawPeer prover(port);
  EXPECT_FALSE(prover.Prove(KeyOf(7)));
  ASSERT_TRUE(WaitFor([&] { return !b.log->RecordsOf(MSG_CONN_PROOF_FAILED).empty(); }));
  // This side has a key, but a client connection doesn't use it, so the listener without one can
  // still serve it. It also shows that the refused prover left the listener working.
  Side a;
  GXPtr<IGXConn> conn;
  ASSERT_EQ(a.manager->MakeClientConn(kLoopback, port, conn.put()), GX_OK);
  EXPECT_EQ(Ask(conn.get(), "hello"), "hello!");
}

TEST(ClientConnTest, BadOpeningsAndFramesCloseOnlyTheirConnection) {
  Side a, b(KeyOf(7), 1);
  b.env->maxMessageBytes = 1024;
  const uint16_t port = ListenClients(b);
  AnswerAll(b.listener.get());
  // Opened before the bad peers and asked again after each of them, so damage to the listener or
  // to other connections would show.
  GXPtr<IGXConn> good;
  ASSERT_EQ(a.manager->MakeClientConn(kLoopback, port, good.put()), GX_OK);
  struct Case {
    const char* what;
    std::function<void(RawPeer&)> act;
  } cases[] = {
      {"garbage instead of a hello", [](RawPeer& p) { p.Write(std::string(64, 'x')); }},
      {"a silent client", [](RawPeer&) {}},
      {"an over-long frame",
       [](RawPeer& p) {
         p.Write(kHello);
         uint8_t answer[kClientHelloBytes];
         ASSERT_TRUE(p.ReadAll(answer, sizeof answer));
         // The header announces 1,048,576 bytes against a limit of 1024, but only 2048 follow. The
         // connection must therefore be closed on the announced length, without waiting for the
         // whole body.
         p.Write(Header(GXCONN_ONEWAY, 0x04000010, 0, 1u << 20) + std::string(2048, 'y'));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawPeer peer(port);
    c.act(peer);
    EXPECT_TRUE(peer.ClosedByPeer());
    EXPECT_EQ(Ask(good.get(), c.what), std::string(c.what) + "!");
  }
  // Only the over-long frame gets as far as the frame reader; garbage and silence fail in the
  // opening and leave no such record.
  EXPECT_EQ(b.log->RecordsOf(MSG_CONN_BAD_FRAME).size(), 1u);
}

TEST(ClientConnTest, ClientsNobodyTakesAreClosedPastTheUntakenBound) {
  // Nobody calls Accept: past kMaxUntaken the oldest are let go, and a
  // client's connection let go must end, not stay open on its own reader.
  Side b;
  const uint16_t port = ListenClients(b);
  constexpr size_t kOver = 8;
  std::vector<std::unique_ptr<RawPeer>> peers;
  for (size_t i = 0; i < kMaxUntaken + kOver; ++i) {
    peers.push_back(std::make_unique<RawPeer>(port));
    peers.back()->Write(kHello);
    uint8_t answer[kClientHelloBytes];
    // Reading the answer before the next client connects fixes the order of arrival, which the
    // checks on oldest and newest rely on.
    ASSERT_TRUE(peers.back()->ReadAll(answer, sizeof answer)) << "client " << i;
  }
  for (size_t i = 0; i < kOver; ++i) EXPECT_TRUE(peers[i]->ClosedByPeer()) << "let-go client " << i;
  // The newest are still kept for Accept, oldest first.
  GXPtr<IGXConn> next = b.Accepted();
  ASSERT_TRUE(next);
  // With kOver at 8, peers 0 to 7 were let go, so peers[8] is the oldest one left. Its local port
  // identifies it.
  EXPECT_EQ(PeerOf(next.get()).port, LocalPort(peers[kOver]->Fd()));
}

// Takes the sockets a listener hands over and keeps them for the test.
struct SocketSink : IGXClientSocketSink {
  // The sockets arrive from outside the test's thread while the test polls Count, so both go
  // through this lock.
  std::mutex mutex;
  std::vector<int> fds;
  void TakeClientSocket(int fd) override {
    std::lock_guard<std::mutex> hold(mutex);
    fds.push_back(fd);
  }
  // The sink owns each socket it was handed, so it has to close them.
  ~SocketSink() {
    for (int fd : fds) ::close(fd);
  }
  size_t Count() {
    std::lock_guard<std::mutex> hold(mutex);
    return fds.size();
  }
};

TEST(ClientConnTest, AClientSocketSinkTakesClientsAndLeavesKeyHoldersToAccept) {
  // Declared before the side, so it is destroyed after it: the listener is given only a plain
  // pointer to the sink.
  SocketSink sink;
  Side b(KeyOf(7), 1);
  const uint16_t port = ListenClients(b);
  ASSERT_EQ(b.listener->HandClientSockets(&sink), GX_OK);
  GXPtr<IGXConnAccept> engines;
  ASSERT_EQ(b.manager->MakeConnAccept(0, engines.put()), GX_OK);
  EXPECT_EQ(engines->HandClientSockets(&sink), GXE_NOTAVAILABLE) << "an engine listener takes no clients";

  // A client: its hello answered, its first frame left on the socket for the sink.
  RawPeer client(port);
  // Hello and frame go out in one write, so the frame may already be waiting when the hello is
  // read. The listener must take exactly the hello's bytes, or the sink's socket would lack the
  // start of the frame.
  client.Write(kHello + Header(GXCONN_ONEWAY, 0x04000010, 0, 3) + "abc");
  uint8_t answer[kClientHelloBytes];
  ASSERT_TRUE(client.ReadAll(answer, sizeof answer));
  EXPECT_EQ(std::memcmp(answer, kClientHelloMark, sizeof answer), 0);
  ASSERT_TRUE(WaitFor([&] { return sink.Count() == 1; }));
  const int fd = sink.fds[0];
  EXPECT_NE(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  std::string frame(kFrameHeaderBytes + 3, '\0');
  // The socket doesn't block and a read may return only part of the frame, so each round waits
  // with poll and reads what is still missing. An end of stream reads 0 and fails the test.
  for (size_t have = 0; have < frame.size();) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    const ssize_t n = ::read(fd, frame.data() + have, frame.size() - have);
    ASSERT_GT(n, 0);
    have += static_cast<size_t>(n);
  }
  EXPECT_EQ(frame.substr(kFrameHeaderBytes), "abc");
  EXPECT_EQ(frame.substr(0, kFrameHeaderBytes), Header(GXCONN_ONEWAY, 0x04000010, 0, 3));
  EXPECT_EQ(b.notices.Count(GXCONN_NOTIFY_CONN), 0u) << "no connection object, no notice";

  // A key holder on the same listener still comes through Accept.
  RawPeer holder(port);
  ASSERT_TRUE(holder.Prove(KeyOf(7)));
  GXPtr<IGXConn> conn = b.Accepted();
  ASSERT_TRUE(conn);
  EXPECT_TRUE(PeerOf(conn.get()).keyProven);
  // Still the one client: the key holder's socket did not go to the sink.
  EXPECT_EQ(sink.Count(), 1u);
  b.listener->Close();
}

}  // namespace
}  // namespace gx::conn::test
