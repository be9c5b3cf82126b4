// Engine connections between two managers of one process: requests and
// their answers, messages both ways, concurrent requests, breaks, and the
// notices the protocol manager relies on.
#include <gtest/gtest.h>

#include <netinet/tcp.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <thread>

#include "conn_test_support.h"
#include "gx/connmgr.h"
#include "gx/stream.h"

namespace gx::conn::test {
namespace {

// Connects side A to side B's listener and plays both ends from the test, which so decides when B
// answers, under which key and in how many parts. Receive and Answer are B's half: the key from
// RecvBuffer goes back with Send and ties the answer to its request. A's half waits on an event
// through GetNextBuffer, where GXCONN_S_LAST marks the final answer, or gets chunks and the final
// through a callback. Messages that answer nothing come out of RecvBuffer instead. Where a test
// needs counters, it casts the connection to GXTcpConn.
constexpr unsigned long kReqType = 0x06010001;

// B's side of one request: the message as RecvBuffer gives it.
struct Received {
  unsigned long first = 0, type = 0, key = 0;
  std::string text;
};

// Returns once a message is there, so it also shows that the other side's send has arrived.
Received Receive(IGXConn* conn) {
  Received r;
  GXPtr<IGXBuffer> buffer;
  EXPECT_EQ(conn->RecvBuffer(&r.first, &r.type, &r.key, buffer.put()), GX_OK);
  r.text = TextOf(buffer.get());
  return r;
}

// Sends one or two frames under the same key: "part" and "done" give a partial and a final reply,
// while an empty `more` gives the final one alone.
void Answer(IGXConn* conn, unsigned long key, const std::string& more, const std::string& last) {
  if (!more.empty()) {
    ASSERT_EQ(conn->Send(GXCONN_MORE_REPLY, 0, key, reinterpret_cast<const uint8_t*>(more.data()), more.size(), 0),
              GX_OK);
  }
  ASSERT_EQ(conn->Send(GXCONN_LAST_REPLY, 0, key, reinterpret_cast<const uint8_t*>(last.data()), last.size(), 0),
            GX_OK);
}

TEST(ConnTest, RequestsGetTheirAnswersAndMessagesFlowBothWays) {
  Side a, b;
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  GXPtr<IGXConn> fromA = b.Accepted();

  GXPtr<IGXEvent> event;
  ASSERT_EQ(toB->SendBufferRequest(kReqType, BufferOf("ping").get(), event.put()), GX_OK);
  Received request = Receive(fromA.get());
  // A request travels with the same kind as a one-way message; what sets it apart is the key that
  // isn't zero. The plain one-way further down arrives with key 0.
  EXPECT_EQ(request.first, GXCONN_ONEWAY);
  EXPECT_EQ(request.type, kReqType);
  EXPECT_NE(request.key, 0u);
  EXPECT_EQ(request.text, "ping");
  // An answer under a key A never gave out goes nowhere; the one-way after
  // it is A's next message.
  Answer(fromA.get(), request.key + 1000, "", "stray");
  ASSERT_EQ(fromA->SendBuffer(GXCONN_ONEWAY, 0x04010001, 0, BufferOf("hello A").get(), 0), GX_OK);
  Answer(fromA.get(), request.key, "part", "done");

  GXPtr<IGXBuffer> reply;
  unsigned long value = 0;
  // The two answers come in the order sent, and taking the last one ends the request, so a third
  // call no longer knows the event.
  EXPECT_EQ(toB->GetNextBuffer(event.get(), 1, reply.put(), &value), GX_OK);
  EXPECT_EQ(TextOf(reply.get()), "part");
  EXPECT_EQ(toB->GetNextBuffer(event.get(), 1, reply.put(), &value), GXCONN_S_LAST);
  EXPECT_EQ(TextOf(reply.get()), "done");
  EXPECT_EQ(toB->GetNextBuffer(event.get(), 0, reply.put(), &value), GXE_CONN_UNKNOWN);

  // Sent before the real answers but read after them: answers wait with their event and messages
  // with RecvBuffer, so neither holds up the other. Had the stray answer been taken for a message,
  // it would come out here first.
  Received oneWay = Receive(toB.get());
  EXPECT_EQ(oneWay.type, 0x04010001u);
  EXPECT_EQ(oneWay.key, 0u);
  EXPECT_EQ(oneWay.text, "hello A");

  // Several kinds from A, in order, as the protocol manager will see them.
  for (unsigned long kind : {4ul, 6ul, 8ul, 11ul})
    ASSERT_EQ(toB->SendBuffer(GXCONN_ONEWAY, (kind << 24) | 0x10001, 0, BufferOf("k").get(), 0), GX_OK);
  // The kind is the top byte of the type: 4 was sent as 0x04010001, and shifting right by 24 gives
  // 4 again.
  for (unsigned long kind : {4ul, 6ul, 8ul, 11ul}) EXPECT_EQ(Receive(fromA.get()).type >> 24, kind);

  // One connection per peer; the notices: each new connection once, the listener once.
  GXPtr<IGXConn> again = a.Connect(port);
  // The second Connect gives back the same object, which is why A's notice count below stays at 1.
  EXPECT_EQ(again.get(), toB.get());
  EXPECT_EQ(a.notices.Count(GXCONN_NOTIFY_CONN), 1u);
  EXPECT_EQ(b.notices.Count(GXCONN_NOTIFY_CONN), 1u);
  EXPECT_EQ(b.notices.Count(GXCONN_NOTIFY_LISTENER), 1u);
  EXPECT_EQ(b.notices.Conn(0).get(), fromA.get());  // Accept also hands it out
}

TEST(ConnTest, SixteenConcurrentRequestsGetTheirOwnAnswersAndChunks) {
  Side a, b;
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  GXPtr<IGXConn> fromA = b.Accepted();
  constexpr int kRequests = 16;
  // Requests arrive in whatever order the callers' threads run, so the responder builds each
  // answer from the request's own text. A mix-up of keys then shows as the wrong name.
  std::thread responder([&] {
    for (int i = 0; i < kRequests; ++i) {
      Received r = Receive(fromA.get());
      // each answer names its request: chunks, then the final answer
      for (int c = 0; c < 3; ++c) {
        std::string chunk = r.text + "." + std::to_string(c) + ";";
        fromA->Send(GXCONN_MORE_REPLY, 0, r.key, reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size(), 0);
      }
      fromA->Send(GXCONN_LAST_REPLY, 0, r.key, reinterpret_cast<const uint8_t*>(r.text.data()), r.text.size(), 0);
    }
  });
  std::vector<std::thread> callers;
  std::atomic<int> good{0};
  for (int i = 0; i < kRequests; ++i)
    callers.emplace_back([&, i] {
      std::string name = "r" + std::to_string(i);
      std::string chunks = name + ".0;" + name + ".1;" + name + ".2;";
      if (i % 2) {  // half by callback
        // Counted by reference and created with the caller's own reference, which is let go by
        // Release once the results have been read.
        auto* callback = new RecordingCallback();
        ASSERT_EQ(toB->SendBufferRequestCallback(kReqType, BufferOf(name).get(), callback, 0), GX_OK);
        // The final comes last, so the chunks are complete once it has been counted.
        ASSERT_TRUE(WaitFor([&] { return callback->Finals() == 1; }));
        if (callback->Chunks() == chunks && callback->Final() == name && callback->GetReq() == 0) ++good;
        callback->Release();
        return;
      }
      GXPtr<IGXEvent> event;
      ASSERT_EQ(toB->SendBufferRequest(kReqType, BufferOf(name).get(), event.put()), GX_OK);
      std::string got;
      GXPtr<IGXBuffer> reply;
      HRESULT hr;
      while ((hr = toB->GetNextBuffer(event.get(), 1, reply.put(), nullptr)) == GX_OK) got += TextOf(reply.get());
      // The loop stops at the first result other than GX_OK; with GXCONN_S_LAST, `reply` already
      // holds the final answer, which is not part of `got`.
      if (hr == GXCONN_S_LAST && got == chunks && TextOf(reply.get()) == name) ++good;
    });
  for (auto& t : callers) t.join();
  responder.join();
  EXPECT_EQ(good.load(), kRequests);
}

TEST(ConnTest, StreamWritesArriveAsChunksInOrder) {
  Side a, b;
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  GXPtr<IGXConn> fromA = b.Accepted();
  auto* callback = new RecordingCallback();
  ASSERT_EQ(toB->SendBufferRequestCallback(kReqType, BufferOf("x").get(), callback, 0), GX_OK);
  Received r = Receive(fromA.get());
  GXPtr<IGXStream> stream;
  ASSERT_EQ(fromA->CreateStream(16, r.key, stream.put()), GX_OK);
  // 3 MB, which has to be split on the way and put together in order between the two short writes.
  std::string big(3u << 20, 'b');  // more than one piece
  ASSERT_EQ(stream->Send(0, "one,", 4), GX_OK);
  ASSERT_EQ(stream->Send(0, big.data(), big.size()), GX_OK);
  ASSERT_EQ(stream->Send(0, ",two", 4), GX_OK);
  // Closing ends the stream, not the request: the request still needs its last reply, which Answer
  // sends below under the same key.
  ASSERT_EQ(stream->Close(), GX_OK);
  EXPECT_EQ(stream->Send(0, "late", 4), GXE_STREAM_CLOSED);
  Answer(fromA.get(), r.key, "", "end");
  ASSERT_TRUE(WaitFor([&] { return callback->Finals() == 1; }));
  // The final "end" is delivered apart from the chunks, so it doesn't appear here.
  EXPECT_EQ(callback->Chunks(), "one," + big + ",two");
  GXPtr<IGXStream> other;
  EXPECT_NE(fromA->CreateStream(3, r.key, other.put()), GX_OK);
  callback->Release();
}

// A stream told to go with the next frame keeps its writes in the send
// queue: the reply that follows takes them along in its one write, and they
// reach the sender whole and before it; without a reply they go out on
// Flush, or when the stream is let go. Writes over the copy limit go at once.
TEST(ConnTest, StreamWritesHeldForTheNextFrameGoOutWithItInOneWrite) {
  enum class Then { kReply, kFlush, kRelease, kOff };
  const struct {
    const char* name;
    Then then;
    size_t bytes;
  } cases[] = {
      {"with the reply", Then::kReply, 600},
      {"a large piece, with the reply", Then::kReply, 60000},
      {"on Flush", Then::kFlush, 600},
      {"when the stream goes", Then::kRelease, 600},
      {"when turned off", Then::kOff, 600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new pair for each case, so output held in one can't be carried along by frames of the
    // next.
    ConnectedPair p;
    auto* callback = new RecordingCallback();
    ASSERT_EQ(p.toB->SendBufferRequestCallback(kReqType, BufferOf("x").get(), callback, 0), GX_OK);
    Received r = Receive(p.fromA.get());
    GXPtr<IGXStream> stream;
    ASSERT_EQ(p.fromA->CreateStream(16, r.key, stream.put()), GX_OK);
    // The variable works both ways: it passes the new value in and comes back with the old one, so
    // it must be set again before each call.
    unsigned long on = 1;
    ASSERT_EQ(stream->SetAttributes(GX_STREAM_ATTR_WITH_NEXT_FRAME, &on), GX_OK);
    EXPECT_EQ(on, 0u) << "the previous value comes back";
    auto* conn = static_cast<GXTcpConn*>(p.fromA.get());
    // Earlier traffic may already have been counted, so the checks compare with this starting
    // value and not with zero.
    const uint64_t writes = conn->Writes();
    const std::string first(c.bytes, 'p'), second = ",end of page";
    ASSERT_EQ(stream->Send(0, first.data(), first.size()), GX_OK);
    ASSERT_EQ(stream->Send(0, second.data(), second.size()), GX_OK);
    // Gives output that wrongly goes out at once the time to arrive, so that the empty check below
    // means something.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(callback->Chunks(), "") << "nothing went out yet";
    EXPECT_EQ(conn->Writes(), writes);
    switch (c.then) {
      case Then::kReply:
        // Closing the stream must not push the held output out on its own, or the count below
        // would be two writes instead of one.
        ASSERT_EQ(stream->Close(), GX_OK);
        Answer(p.fromA.get(), r.key, "", "end");
        ASSERT_TRUE(WaitFor([&] { return callback->Finals() == 1; }));
        EXPECT_EQ(conn->Writes(), writes + 1) << "the output and the reply in one write";
        break;
      case Then::kFlush: ASSERT_EQ(stream->Flush(), GX_OK); break;
      // Drops the test's reference without Close or Flush, so letting go of the stream must itself
      // send what is held.
      case Then::kRelease: stream.reset(); break;
      case Then::kOff: {
        unsigned long off = 0;
        ASSERT_EQ(stream->SetAttributes(GX_STREAM_ATTR_WITH_NEXT_FRAME, &off), GX_OK);
        EXPECT_EQ(off, 1u);
        break;
      }
    }
    // Waits for the full length, 600 + 12 = 612 bytes in the small cases, because the output may
    // arrive in more than one chunk.
    ASSERT_TRUE(WaitFor([&] { return callback->Chunks().size() == first.size() + second.size(); }));
    EXPECT_EQ(callback->Chunks(), first + second);
    if (c.then != Then::kReply) {
      EXPECT_EQ(callback->Finals(), 0) << "held output is no reply";
    }
    callback->Release();
  }
  // Streams of other kinds do not know the attribute.
  GXPtr<IGXStreamBuffer> kept = GXPtr<IGXStreamBuffer>::Adopt(GXCreateStreamBuffer(nullptr));
  unsigned long on = 1;
  EXPECT_EQ(kept->SetAttributes(GX_STREAM_ATTR_WITH_NEXT_FRAME, &on), GXE_STREAM_NOTARGET);
}

TEST(ConnTest, BreakCancelsEachPendingCallbackOnceAndFailsWaiters) {
  Side a, b;
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  GXPtr<IGXConn> fromA = b.Accepted();
  // Three callbacks, one event and one RecvBuffer cover the ways a caller can be waiting when the
  // connection breaks.
  std::vector<RecordingCallback*> callbacks;
  for (int i = 0; i < 3; ++i) {
    callbacks.push_back(new RecordingCallback());
    ASSERT_EQ(toB->SendBufferRequestCallback(kReqType, BufferOf("c").get(), callbacks.back(), 0), GX_OK);
  }
  GXPtr<IGXEvent> event;
  ASSERT_EQ(toB->SendBufferRequest(kReqType, BufferOf("e").get(), event.put()), GX_OK);
  // Either thread may get to its call before or after the break; the result has to be
  // GXE_CONN_CLOSED in both orders.
  std::thread waiter([&] {
    GXPtr<IGXBuffer> reply;
    EXPECT_EQ(toB->GetNextBuffer(event.get(), 1, reply.put(), nullptr), GXE_CONN_CLOSED);
  });
  std::thread receiver([&] {
    unsigned long f, t, k;
    GXPtr<IGXBuffer> buffer;
    EXPECT_EQ(toB->RecvBuffer(&f, &t, &k, buffer.put()), GXE_CONN_CLOSED);
  });
  fromA->Close();
  waiter.join();
  receiver.join();
  for (RecordingCallback* c : callbacks) {
    EXPECT_TRUE(WaitFor([&] { return c->Cancels() == 1; }));
    EXPECT_EQ(c->Finals(), 0);
    EXPECT_EQ(c->GetReq(), 0);
  }
  // Reaching one cancel isn't enough: the pause lets a second one show up before the count is
  // checked again.
  std::this_thread::sleep_for(50ms);
  for (RecordingCallback* c : callbacks) {
    EXPECT_EQ(c->Cancels(), 1);
    c->Release();
  }
  EXPECT_EQ(toB->SendBuffer(GXCONN_ONEWAY, kReqType, 0, BufferOf("z").get(), 0), GXE_CONN_CLOSED);
  // the manager makes a new connection for the next caller
  GXPtr<IGXConn> fresh = a.Connect(port);
  // The old connection is still held by toB, so its address can't be used again and comparing the
  // pointers is meaningful.
  EXPECT_NE(fresh.get(), toB.get());
}

// A requester that gives up before the last answer forgets the request:
// nothing of it stays on the connection, its late answers go nowhere (not
// to RecvBuffer either) and the connection serves the next request.
TEST(ConnTest, AForgottenRequestLeavesNothingBehindAndItsLateAnswersAreDropped) {
  enum class When { BeforeAnyAnswer, AfterAChunk, WhileAnotherThreadWaits };
  for (When when : {When::BeforeAnyAnswer, When::AfterAChunk, When::WhileAnotherThreadWaits}) {
    SCOPED_TRACE(static_cast<int>(when));
    Side a, b;
    uint16_t port = b.Listen();
    GXPtr<IGXConn> toB = a.Connect(port);
    GXPtr<IGXConn> fromA = b.Accepted();
    auto* tcp = static_cast<GXTcpConn*>(toB.get());
    GXPtr<IGXEvent> event;
    ASSERT_EQ(toB->SendBufferRequest(kReqType, BufferOf("slow").get(), event.put()), GX_OK);
    // Waiting for the request at B makes sure it was sent before it is forgotten, and gives the
    // key for the late answers.
    Received request = Receive(fromA.get());
    EXPECT_EQ(tcp->PendingRequests(), 1u);
    GXPtr<IGXBuffer> reply;
    if (when == When::AfterAChunk) {
      ASSERT_EQ(fromA->Send(GXCONN_MORE_REPLY, 0, request.key, reinterpret_cast<const uint8_t*>("part"), 4, 0),
                GX_OK);
      // A partial answer leaves the request pending, so there is still something to forget
      // afterwards.
      ASSERT_EQ(toB->GetNextBuffer(event.get(), 5000, reply.put(), nullptr), GX_OK);
      EXPECT_EQ(TextOf(reply.get()), "part");
    }
    std::atomic<HRESULT> waited{GX_OK};
    std::thread waiter;
    if (when == When::WhileAnotherThreadWaits) {
      waiter = std::thread([&] {
        GXPtr<IGXBuffer> got;
        waited = toB->GetNextBuffer(event.get(), 5000, got.put(), nullptr);
      });
      // Gives the waiter time to get into its call, so ForgetRequest has to wake it. If it didn't,
      // the waiter would run out its 5000 instead of returning GXE_CONN_UNKNOWN.
      std::this_thread::sleep_for(50ms);
    }
    ASSERT_EQ(toB->ForgetRequest(event.get()), GX_OK);
    EXPECT_EQ(tcp->PendingRequests(), 0u);
    EXPECT_EQ(toB->ForgetRequest(event.get()), GXE_CONN_UNKNOWN);
    // Goes out ahead of "after" on the same connection, so when "after" is received the late
    // answers have already been passed over. Taken for messages, they would come out of RecvBuffer
    // first.
    Answer(fromA.get(), request.key, "late part", "late last");
    ASSERT_EQ(fromA->SendBuffer(GXCONN_ONEWAY, 0x04010001, 0, BufferOf("after").get(), 0), GX_OK);
    EXPECT_EQ(Receive(toB.get()).text, "after") << "late answers are not messages";
    if (waiter.joinable()) {
      waiter.join();
      // Read only after the join, when the waiter has stored its result.
      EXPECT_EQ(waited.load(), GXE_CONN_UNKNOWN);
    }
    EXPECT_EQ(toB->GetNextBuffer(event.get(), 0, reply.put(), nullptr), GXE_CONN_UNKNOWN);
    EXPECT_EQ(tcp->PendingRequests(), 0u);

    GXPtr<IGXEvent> next;
    ASSERT_EQ(toB->SendBufferRequest(kReqType, BufferOf("next").get(), next.put()), GX_OK);
    Received second = Receive(fromA.get());
    Answer(fromA.get(), second.key, "", "fresh");
    ASSERT_EQ(toB->GetNextBuffer(next.get(), 5000, reply.put(), nullptr), GXCONN_S_LAST);
    EXPECT_EQ(TextOf(reply.get()), "fresh");
    EXPECT_EQ(tcp->PendingRequests(), 0u);
  }
}

TEST(ConnTest, SendingToAPeerThatWentAwayFailsWithoutSigpipe) {
  // A process that keeps SIGPIPE's default (a test, a tool) must not die.
  auto previous = signal(SIGPIPE, SIG_DFL);
  {
    Side a, b;
    uint16_t port = b.Listen();
    GXPtr<IGXConn> toB = a.Connect(port);
    b.Accepted()->Close();
    b.manager->Shutdown();
    HRESULT hr = GX_OK;
    // The first sends can still succeed, since the kernel takes the bytes before it learns that
    // the peer is gone. Only a later write fails, and that is the one that would raise SIGPIPE;
    // hence up to 200 tries, 1 ms apart.
    for (int i = 0; i < 200 && hr == GX_OK; ++i) {
      hr = toB->SendBuffer(GXCONN_ONEWAY, kReqType, 0, BufferOf(std::string(4096, 'p')).get(), 0);
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(hr, GXE_CONN_CLOSED);
  }
  // Put back only after the block has ended and both sides are gone, so their teardown also runs
  // under the default action.
  signal(SIGPIPE, previous);
}

// The socket of this process whose peer is the given local port.
int SocketToPort(uint16_t port) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in peer{};
    socklen_t size = sizeof peer;
    // Files, pipes and listening sockets have no peer and fail here. Both ends live in this
    // process, but the accepted socket's peer is A's own port, so only A's end matches the
    // listener's port.
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) == 0 && peer.sin_family == AF_INET &&
        ntohs(peer.sin_port) == port)
      return fd;
  }
  return -1;
}

TEST(ConnTest, BreakDetectionFollowsEachCallAndTheSetting) {
  // Callers ask for break detection on every message: what the socket has
  // must still follow each change of the call and of the setting.
  struct Step {
    unsigned long on;
    int seconds;  // CONN\BreakDetectSeconds at the call
    int keepAlive;
    unsigned userTimeoutMs;
  };
  // Each row is one call: a setting of 15 seconds must give 15000 ms, and turning detection off
  // must give 0 for both options. The repeated rows check that a call without a change leaves the
  // socket as it was.
  const Step steps[] = {{1, 15, 1, 15000}, {1, 15, 1, 15000}, {1, 30, 1, 30000},
                        {0, 30, 0, 0},     {0, 30, 0, 0},     {1, 30, 1, 30000}};
  Side a, b;
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  const int fd = SocketToPort(port);
  ASSERT_GE(fd, 0);
  for (const Step& step : steps) {
    // Changed while the connection is open, so the value has to be read at the call and not just
    // when the connection is made.
    a.env->breakDetectSeconds = step.seconds;
    EXPECT_EQ(toB->ConnBreakDetection(step.on), GX_OK);
    // The starting values -1 and 1 are expected by no row, so an option that could not be read
    // fails the check.
    int keepAlive = -1;
    unsigned userTimeout = 1;
    socklen_t size = sizeof keepAlive;
    getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &keepAlive, &size);
    // getsockopt writes the length back through this variable, so it is set anew before the second
    // call.
    size = sizeof userTimeout;
    getsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeout, &size);
    EXPECT_EQ(keepAlive, step.keepAlive) << step.on << " " << step.seconds;
    EXPECT_EQ(userTimeout, step.userTimeoutMs) << step.on << " " << step.seconds;
  }
}

TEST(ConnTest, OversizedMessagesAreRefusedBySenderAndReceiver) {
  Side a, b;
  // The limits differ on purpose: A lets 4096 bytes go that are too many for B's 1024, which
  // brings the receiver's own check into play.
  a.env->maxMessageBytes = 1 << 20;
  b.env->maxMessageBytes = 1024;
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  GXPtr<IGXConn> fromA = b.Accepted();
  std::string big(2 << 20, 'x');
  // 2,097,152 bytes against A's 1,048,576: refused before anything reaches B, and the connection
  // stays usable, as the next send shows.
  EXPECT_EQ(toB->Send(GXCONN_ONEWAY, kReqType, 0, reinterpret_cast<const uint8_t*>(big.data()), big.size(), 0),
            GXE_CONN_TOOBIG);
  // within A's limit but over B's: B closes the connection and logs why
  ASSERT_EQ(toB->Send(GXCONN_ONEWAY, kReqType, 0, reinterpret_cast<const uint8_t*>(big.data()), 4096, 0), GX_OK);
  unsigned long f, t, k;
  GXPtr<IGXBuffer> buffer;
  EXPECT_EQ(fromA->RecvBuffer(&f, &t, &k, buffer.put()), GXE_CONN_CLOSED);
  // Read without waiting, so the record has to be written before RecvBuffer reports the close.
  EXPECT_EQ(b.log->RecordsOf(MSG_CONN_BAD_FRAME).size(), 1u);
}

TEST(ConnTest, MakeConnToAPortNobodyListensOnFailsWithTheConnectionFacility) {
  Side a(KeyOf(7), 1);
  uint16_t port;
  {
    Side b;
    // Taking a port from a listener and then closing it yields a number that was free a moment
    // ago, without fixing one in the test.
    port = b.Listen();
    b.listener->Close();
    b.manager->Shutdown();
  }
  std::this_thread::sleep_for(20ms);
  GXPtr<IGXConn> conn;
  // Starts at 7 so that the 0 checked below can only come from MakeConn.
  unsigned short made = 7;
  auto start = std::chrono::steady_clock::now();
  HRESULT hr = a.manager->MakeConn(kLoopback, port, conn.put(), &made);
  EXPECT_EQ(GXFacilityOf(hr), GX_FAC_CONN);
  // A refused port must be reported quickly, not after a long wait for an answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_FALSE(conn);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(GXFacilityOf(a.manager->MakeConn(0, port, conn.put(), &made)), GX_FAC_CONN);
  // Two attempts failed but there is one record: the call with address 0 adds none.
  EXPECT_EQ(a.log->RecordsOf(MSG_CONN_UNREACHABLE).size(), 1u);
}

// The records of the "gxconn" database read their arguments in place: the
// port as a number, the peer as a text, the result as a hex code.
TEST(ConnTest, LogRecordsCarryTheirArguments) {
  Side a(KeyOf(7), 1), b;
  for (Side* side : {&a, &b}) {
    IGXMsgDB* messages = nullptr;
    ASSERT_EQ(GXLoadMsgDB(side->context.get(), "gxconn", 0, &messages), GX_OK);
    // Adopt takes over the reference that GXLoadMsgDB returned. It is set on both sides before the
    // calls that log, so their records are built from the database's texts.
    side->env->messages = GXPtr<IGXMsgDB>::Adopt(messages);
  }
  const uint16_t port = b.Listen();
  b.listener->Close();
  b.manager->Shutdown();
  GXPtr<IGXConn> conn;
  ASSERT_NE(a.manager->MakeConn(kLoopback, port, conn.put(), nullptr), GX_OK);

  struct Case {
    Side* side;
    unsigned long id;
    std::string text;
  };
  const std::string peer = "127.0.0.1:" + std::to_string(port);
  for (const Case& c : {Case{&b, MSG_CONN_LISTENING, "Connection: listening for engine connections on port " +
                                                        std::to_string(port)},
                        Case{&a, MSG_CONN_UNREACHABLE, "Connection: cannot reach " + peer + " (0x800e"}}) {
    const std::vector<GXLogRecord> records = c.side->log->RecordsOf(c.id);
    ASSERT_EQ(records.size(), 1u) << std::hex << c.id;
    // Compares only the beginning, because the record for the unreachable peer goes on after
    // "0x800e" with digits the test leaves open.
    EXPECT_EQ(records[0].text.substr(0, c.text.size()), c.text);
  }
}

TEST(ConnTest, WithoutAKeyNothingConnects) {
  Side a(std::vector<uint8_t>{});
  GXPtr<IGXConnAccept> listener;
  EXPECT_EQ(a.manager->MakeConnAccept(0, listener.put()), GXE_CONN_NOKEY);
  GXPtr<IGXConn> conn;
  // The missing key is reported ahead of any trouble with reaching port 1, so the key is checked
  // before the connection is tried.
  EXPECT_EQ(a.manager->MakeConn(kLoopback, 1, conn.put(), nullptr), GXE_CONN_NOKEY);
}

}  // namespace
}  // namespace gx::conn::test
