// Callers that collect their answers with GetNextBuffer read them
// themselves while the connection's receivers (RecvBuffer) wait their turn:
// messages for the receivers still reach them, answers nobody collects
// still arrive, and a bounded wait that runs out (the socket's receive
// time-out) leaves the connection whole, also for a frame that stalls
// midway and for one larger than the read-ahead.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

#include "conn_test_support.h"
#include "tcp_conn.h"

namespace gx::conn::test {
namespace {

constexpr unsigned long kReqType = 0x06010001;

// A connected pair with a receiver on A that records every message it gets,
// and a server on B that answers each request with its own text reversed
// (one-way messages from A are not answered).
struct Pair : ConnectedPair {
  Pair() {
    receiver = std::thread([this] {
      for (;;) {
        unsigned long first, type, key;
        GXPtr<IGXBuffer> buffer;
        if (toB->RecvBuffer(&first, &type, &key, buffer.put()) != GX_OK) return;
        std::lock_guard<std::mutex> hold(mutex);
        received.push_back(TextOf(buffer.get()));
      }
    });
    server = std::thread([this] {
      for (;;) {
        unsigned long first, type, key;
        GXPtr<IGXBuffer> buffer;
        if (fromA->RecvBuffer(&first, &type, &key, buffer.put()) != GX_OK) return;
        if (key == 0) continue;
        std::string text = TextOf(buffer.get());
        if (text.rfind("hold:", 0) == 0 || text == "pair:a") {  // answered later
          std::lock_guard<std::mutex> hold(mutex);
          held[text] = key;
          continue;
        }
        std::string answer(text.rbegin(), text.rend());
        fromA->Send(GXCONN_LAST_REPLY, 0, key, reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), 0);
        if (text == "pair:b") {  // its answer, and right after it the held one's
          unsigned long other;
          {
            std::lock_guard<std::mutex> hold(mutex);
            other = held["pair:a"];
          }
          fromA->Send(GXCONN_LAST_REPLY, 0, other, reinterpret_cast<const uint8_t*>("a:riap"), 6, 0);
        }
      }
    });
  }
  ~Pair() {
    toB->Close();
    fromA->Close();
    receiver.join();
    server.join();
  }
  size_t Received() {
    std::lock_guard<std::mutex> hold(mutex);
    return received.size();
  }
  unsigned long HeldKey(const std::string& text) {
    unsigned long key = 0;
    WaitFor([&] {
      std::lock_guard<std::mutex> hold(mutex);
      auto found = held.find(text);
      if (found != held.end()) key = found->second;
      return key != 0;
    });
    return key;
  }
  // A request collected the way a waiting proxy does: 100 ms at a time.
  std::string Collected(const std::string& text) {
    GXPtr<IGXEvent> event;
    EXPECT_EQ(toB->SendBufferRequest(kReqType, BufferOf(text).get(), event.put()), GX_OK);
    GXPtr<IGXBuffer> reply;
    HRESULT hr;
    while ((hr = toB->GetNextBuffer(event.get(), 100, reply.put(), nullptr)) == GXE_CONN_TIMEOUT) {
    }
    EXPECT_EQ(hr, GXCONN_S_LAST);
    return TextOf(reply.get());
  }

  std::thread receiver, server;
  std::mutex mutex;
  std::vector<std::string> received;
  std::map<std::string, unsigned long> held;
};

TEST(AnswerReaderTest, ReceiversGetTheirMessagesWhileCallersCollectAnswers) {
  Pair p;
  std::atomic<bool> stop{false};
  std::vector<std::thread> callers;
  std::atomic<int> wrong{0};
  for (int c = 0; c < 3; ++c)
    callers.emplace_back([&, c] {
      for (int i = 0; !stop; ++i) {
        std::string text = "c" + std::to_string(c) + "." + std::to_string(i);
        if (p.Collected(text) != std::string(text.rbegin(), text.rend())) ++wrong;
      }
    });
  // One-way messages from B come among the answers; some while callers
  // read, some in the pauses of a caller that stopped.
  constexpr int kMessages = 40;
  for (int i = 0; i < kMessages; ++i) {
    ASSERT_EQ(p.fromA->SendBuffer(GXCONN_ONEWAY, kReqType, 0, BufferOf("m" + std::to_string(i)).get(), 0), GX_OK);
    std::this_thread::sleep_for(std::chrono::microseconds(500 * (i % 7)));
    if (i == kMessages / 2) {
      stop = true;
      for (auto& t : callers) t.join();
    }
  }
  EXPECT_TRUE(WaitFor([&] { return p.Received() == kMessages; }, 5s)) << p.Received() << " of " << kMessages;
  EXPECT_EQ(wrong, 0);
  std::lock_guard<std::mutex> hold(p.mutex);
  for (int i = 0; i < kMessages && i < static_cast<int>(p.received.size()); ++i)
    EXPECT_EQ(p.received[static_cast<size_t>(i)], "m" + std::to_string(i));  // in order
}

// The receiver waits for the place while caller 1 holds it for a slow
// answer; caller 2 comes, and both answers arrive together: caller 1 leaves
// the place while receivers leave it to callers, so the receiver is passed
// over. Once no caller comes any more, it reads again by itself.
TEST(AnswerReaderTest, AReceiverPassedOverReadsAgainOnceCallersStop) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Pair p;
    EXPECT_EQ(p.Collected("warm"), "mraw");  // from now on receivers leave the place to callers
    std::string first;
    std::thread caller1([&] { first = p.Collected("pair:a"); });
    ASSERT_NE(p.HeldKey("pair:a"), 0u);
    std::this_thread::sleep_for(20ms);  // past the lead: the receiver waits for the place
    EXPECT_EQ(p.Collected("pair:b"), "b:riap");
    caller1.join();
    EXPECT_EQ(first, "a:riap");
    ASSERT_EQ(p.fromA->SendBuffer(GXCONN_ONEWAY, kReqType, 0, BufferOf("after").get(), 0), GX_OK);
    EXPECT_TRUE(WaitFor([&] { return p.Received() == 1; }, 2s)) << "the receiver still waits";
  }
}

// Right after a caller collected its answer (receivers leave the place to
// callers then), a request of another kind is answered: its answer arrives.
TEST(AnswerReaderTest, AnswersNobodyCollectsArriveWhileReceiversWait) {
  struct Case {
    const char* name;
    bool callback;  // else: its event is waited on, GetNextBuffer never called
  };
  for (const Case& c : {Case{"a callback's answer", true}, Case{"an event's answer", false}}) {
    SCOPED_TRACE(c.name);
    Pair p;
    for (int round = 0; round < 20; ++round) {
      EXPECT_EQ(p.Collected("first"), "tsrif");
      const std::string text = "hold:" + std::to_string(round);
      auto callback = GXPtr<RecordingCallback>::Adopt(new RecordingCallback());
      GXPtr<IGXEvent> event;
      if (c.callback)
        ASSERT_EQ(p.toB->SendBufferRequestCallback(kReqType, BufferOf(text).get(), callback.get(), 0), GX_OK);
      else
        ASSERT_EQ(p.toB->SendBufferRequest(kReqType, BufferOf(text).get(), event.put()), GX_OK);
      unsigned long key = p.HeldKey(text);
      ASSERT_NE(key, 0u);
      ASSERT_EQ(p.fromA->Send(GXCONN_LAST_REPLY, 0, key, reinterpret_cast<const uint8_t*>("done"), 4, 0), GX_OK);
      if (c.callback) {
        EXPECT_TRUE(WaitFor([&] { return callback->Finals() == 1; }, 2s));
        EXPECT_EQ(callback->Final(), "done");
      } else {
        unsigned long mask = 0;
        EXPECT_TRUE(WaitFor([&] { return event->GetMask(&mask) == GX_OK && mask != 0; }, 2s));
        GXPtr<IGXBuffer> reply;
        EXPECT_EQ(p.toB->GetNextBuffer(event.get(), 0, reply.put(), nullptr), GXCONN_S_LAST);
        EXPECT_EQ(TextOf(reply.get()), "done");
      }
    }
  }
}

// A's end of a connection from a raw peer that answers by hand.
struct RawAnswerer {
  // Null when the peer's proof failed (no connection to accept).
  GXPtr<IGXConn> Accepted() {
    if (!peer.Prove(KeyOf(7))) {
      ADD_FAILURE() << "the raw peer's key proof failed";
      return {};
    }
    return a.Accepted();
  }
  // Sends a request, which the peer reads: its key (0 when that failed).
  uint32_t Ask(GXPtr<IGXEvent>* event) {
    EXPECT_EQ(conn->SendBufferRequest(kReqType, BufferOf("q").get(), event->put()), GX_OK);
    uint32_t key = 0;
    std::string request;
    EXPECT_TRUE(peer.ReadFrame(&key, &request));
    return key;
  }
  Side a;
  RawPeer peer{a.Listen()};
  GXPtr<IGXConn> conn = Accepted();
};

// A raw peer answers by hand: late (once the caller's first bound ran
// out), in two pieces with a pause between them longer than the caller's
// bound, and with a body larger than the read-ahead. The caller waits 20 ms
// at a time throughout.
TEST(AnswerReaderTest, BoundedWaitsThatRunOutLeaveTheConnectionWhole) {
  RawAnswerer raw;
  ASSERT_TRUE(raw.conn);
  IGXConn* conn = raw.conn.get();
  struct Case {
    const char* name;
    size_t bodyBytes;
    bool stallsMidway;
  };
  const Case kCases[] = {
      {"small, at once", 10, false},
      {"small, stalling midway", 10, true},
      {"larger than the read-ahead, stalling midway", 300 * 1024, true},
      {"larger than the read-ahead, at once", 300 * 1024, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    GXPtr<IGXEvent> event;
    const uint32_t key = raw.Ask(&event);
    ASSERT_NE(key, 0u);
    std::string body(c.bodyBytes, 'x');
    for (size_t i = 0; i < body.size(); i += 4093) body[i] = static_cast<char>('a' + i % 26);
    std::atomic<int> timedOut{0};
    std::thread answerer([&] {
      // However late the caller starts waiting, the answer comes after a
      // bound of its ran out.
      while (timedOut.load() == 0) std::this_thread::sleep_for(1ms);
      std::string frame = raw.peer.Frame(GXCONN_LAST_REPLY, 0, key, body);
      size_t cut = c.stallsMidway ? 16 + body.size() / 2 : frame.size();
      raw.peer.Write(frame.substr(0, cut));
      if (cut < frame.size()) {
        std::this_thread::sleep_for(80ms);
        raw.peer.Write(frame.substr(cut));
      }
    });
    GXPtr<IGXBuffer> reply;
    HRESULT hr;
    while ((hr = conn->GetNextBuffer(event.get(), 20, reply.put(), nullptr)) == GXE_CONN_TIMEOUT) ++timedOut;
    answerer.join();
    EXPECT_EQ(hr, GXCONN_S_LAST);
    EXPECT_EQ(TextOf(reply.get()), body);
  }
  EXPECT_FALSE(static_cast<GXTcpConn*>(conn)->Broken());
}

// A wait's bound holds whatever receive time-out an earlier wait left on
// the socket: a longer bound is not cut short by it, and a bound too large
// for the socket's time-out waits for the answer.
TEST(AnswerReaderTest, EachBoundedWaitKeepsItsOwnBound) {
  RawAnswerer raw;
  ASSERT_TRUE(raw.conn);
  IGXConn* conn = raw.conn.get();
  GXPtr<IGXEvent> event;
  const uint32_t key = raw.Ask(&event);
  ASSERT_NE(key, 0u);
  GXPtr<IGXBuffer> reply;
  EXPECT_EQ(conn->GetNextBuffer(event.get(), 100, reply.put(), nullptr), GXE_CONN_TIMEOUT);
  const auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(conn->GetNextBuffer(event.get(), 190, reply.put(), nullptr), GXE_CONN_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - begun, 180ms) << "the wait ended with the earlier wait's time-out";

  std::thread answerer([&] {
    std::this_thread::sleep_for(150ms);
    raw.peer.Write(raw.peer.Frame(GXCONN_LAST_REPLY, 0, key, "answer"));
  });
  EXPECT_EQ(conn->GetNextBuffer(event.get(), 3000000000ul, reply.put(), nullptr), GXCONN_S_LAST);
  answerer.join();
  EXPECT_EQ(TextOf(reply.get()), "answer");
}

}  // namespace
}  // namespace gx::conn::test
