// Waiting for answers while another thread reads: the reader hands each
// answer to the waiter sleeping on it, a waiter offered the reader's place
// takes it, an answer coming just as a wait runs out stays for the next
// call, and a break ends every sleeping wait.
#include <gtest/gtest.h>

#include <map>
#include <thread>

#include "conn_test_support.h"
#include "tcp_conn.h"

namespace gx::conn::test {
namespace {

constexpr unsigned long kReqType = 0x06010001;

// A connected pair; B's side of every request by its text.
struct Pair : ConnectedPair {
  GXPtr<IGXEvent> Request(const std::string& text) {
    GXPtr<IGXEvent> event;
    EXPECT_EQ(toB->SendBufferRequest(kReqType, BufferOf(text).get(), event.put()), GX_OK);
    return event;
  }
  // B takes `n` requests and remembers their keys by text.
  void Take(int n) {
    for (int i = 0; i < n; ++i) {
      unsigned long first, type, key;
      GXPtr<IGXBuffer> buffer;
      ASSERT_EQ(fromA->RecvBuffer(&first, &type, &key, buffer.put()), GX_OK);
      keys[TextOf(buffer.get())] = key;
    }
  }
  void Answer(const std::string& text, unsigned long first, const std::string& answer) {
    ASSERT_EQ(fromA->Send(first, 0, keys.at(text), reinterpret_cast<const uint8_t*>(answer.data()), answer.size(), 0),
              GX_OK);
  }
  std::map<std::string, unsigned long> keys;
};

// What one waiter got: its answers' bytes and the last result.
struct Outcome {
  std::string text;
  HRESULT last = GX_OK;
};

// `wait` as GetNextBuffer takes it: 1 without a bound.
Outcome WaitForAnswers(IGXConn* conn, IGXEvent* event, unsigned long wait = 10000) {
  Outcome got;
  GXPtr<IGXBuffer> reply;
  while ((got.last = conn->GetNextBuffer(event, wait, reply.put(), nullptr)) == GX_OK) got.text += TextOf(reply.get());
  if (got.last == GXCONN_S_LAST) got.text += TextOf(reply.get());
  return got;
}

std::string Name(int i) { return "w" + std::to_string(i); }

// Waiter 0 takes the reader's place first; the others sleep. B answers one
// request at a time in the given order, so the reader meets its own answer
// before, among or after the others' and leaves while they sleep.
struct OrderCase {
  const char* name;
  std::vector<int> order;
  bool chunks;  // a first part before the final answer
};

TEST(AnswerHandoverTest, SleepingWaitersGetTheirAnswersAndTakeOverTheReaderPlace) {
  const OrderCase kCases[] = {
      {"the reader's answer first", {0, 1, 2, 3}, false},
      {"the reader's answer last", {3, 2, 1, 0}, false},
      {"mixed, with parts", {2, 0, 3, 1}, true},
      {"the reader's answer first, with parts", {0, 3, 1, 2}, true},
  };
  for (const OrderCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Pair p;
    const int n = static_cast<int>(c.order.size());
    std::vector<GXPtr<IGXEvent>> events;
    for (int i = 0; i < n; ++i) events.push_back(p.Request(Name(i)));
    p.Take(n);
    std::vector<Outcome> outcomes(static_cast<size_t>(n));
    std::vector<std::thread> waiters;
    for (int i = 0; i < n; ++i) {
      waiters.emplace_back([&, i] { outcomes[static_cast<size_t>(i)] = WaitForAnswers(p.toB.get(), events[i].get()); });
      if (i == 0) std::this_thread::sleep_for(30ms);  // it reads; the others find the place taken
    }
    std::this_thread::sleep_for(30ms);
    for (int i : c.order) {
      if (c.chunks) p.Answer(Name(i), GXCONN_MORE_REPLY, Name(i) + ".part;");
      p.Answer(Name(i), GXCONN_LAST_REPLY, Name(i));
      std::this_thread::sleep_for(20ms);
    }
    for (auto& t : waiters) t.join();
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(outcomes[static_cast<size_t>(i)].last, GXCONN_S_LAST) << Name(i);
      EXPECT_EQ(outcomes[static_cast<size_t>(i)].text, (c.chunks ? Name(i) + ".part;" : "") + Name(i));
    }
  }
}

TEST(AnswerHandoverTest, AnAnswerComingAsTheWaitRunsOutStaysForTheNextCall) {
  Pair p;
  // A waiter without a bound holds the reader's place throughout, so the
  // bounded waits below sleep and have their answers handed over.
  GXPtr<IGXEvent> readerEvent = p.Request("reader");
  p.Take(1);
  Outcome readerGot;
  std::thread reader([&] { readerGot = WaitForAnswers(p.toB.get(), readerEvent.get(), 1); });
  std::this_thread::sleep_for(30ms);
  // Threads looking at a request nobody answers keep the connection's lock
  // busy, so a wait that runs out often meets the reader's hand-over there.
  GXPtr<IGXEvent> unanswered = p.Request("unanswered");
  p.Take(1);
  std::atomic<bool> done{false};
  std::vector<std::thread> lookers;
  for (int i = 0; i < 3; ++i)
    lookers.emplace_back([&] {
      while (!done) {
        GXPtr<IGXBuffer> none;
        p.toB->GetNextBuffer(unanswered.get(), 0, none.put(), nullptr);
      }
    });

  constexpr unsigned long kBoundMs = 3;
  int timedOut = 0;
  // The answers come from well before to well after the bound, in small
  // steps, so some reach the reader just as a wait's time runs out.
  for (int delayUs = 0; delayUs <= 5000; delayUs += 20) {
      SCOPED_TRACE("answer after " + std::to_string(delayUs) + " us");
      GXPtr<IGXEvent> event = p.Request("x");
      p.Take(1);
      std::thread answerer([&] {
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        p.Answer("x", GXCONN_LAST_REPLY, "answer");
      });
      GXPtr<IGXBuffer> reply;
      HRESULT hr = p.toB->GetNextBuffer(event.get(), kBoundMs, reply.put(), nullptr);
      if (hr == GXE_CONN_TIMEOUT) {
        ++timedOut;
        hr = p.toB->GetNextBuffer(event.get(), 10000, reply.put(), nullptr);
      }
      answerer.join();
      EXPECT_EQ(hr, GXCONN_S_LAST);
      EXPECT_EQ(TextOf(reply.get()), "answer");
    }
  done = true;
  for (auto& t : lookers) t.join();
  EXPECT_GT(timedOut, 0);  // the bound was met on the way
  p.Answer("reader", GXCONN_LAST_REPLY, "done");
  reader.join();
  EXPECT_EQ(readerGot.last, GXCONN_S_LAST);
  EXPECT_EQ(readerGot.text, "done");
}

// B answers the first `answered` waiters (waiter 0 holds the reader's
// place) and closes at once: the reader may be leaving its place, handing
// it to a sleeping waiter, as the break comes. With a full queue of
// unreceived messages nobody reads at all, and A's own Close breaks it.
struct BreakCase {
  const char* name;
  int answered;
  bool fullQueue;
};

TEST(AnswerHandoverTest, ABreakEndsEverySleepingWaitAndKeepsAnswersThatCameBefore) {
  const BreakCase kCases[] = {
      {"nothing answered", 0, false},
      {"the reader's own answer, then the close", 1, false},
      {"the reader's and one sleeper's answers, then the close", 2, false},
      {"nobody reads: the queue of messages is full", 0, true},
  };
  constexpr int kWaiters = 6;
  for (const BreakCase& c : kCases)
    for (int round = 0; round < (c.fullQueue ? 1 : 5); ++round) {
      SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
      Pair p;
      std::vector<GXPtr<IGXEvent>> events;
      for (int i = 0; i < kWaiters; ++i) events.push_back(p.Request(Name(i)));
      p.Take(kWaiters);
      if (c.fullQueue) {
        for (size_t i = 0; i < kMaxQueuedMessages + 8; ++i)
          ASSERT_EQ(p.fromA->Send(GXCONN_ONEWAY, kReqType, 0, nullptr, 0, 0), GX_OK);
        std::this_thread::sleep_for(100ms);
      }
      // Without a bound, so a wait the break leaves asleep never ends by itself.
      std::vector<Outcome> outcomes(kWaiters);
      std::vector<std::thread> waiters;
      std::atomic<int> ended{0};
      for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&, i] {
          outcomes[static_cast<size_t>(i)] = WaitForAnswers(p.toB.get(), events[i].get(), 1);
          ++ended;
        });
        if (i == 0) std::this_thread::sleep_for(20ms);
      }
      HRESULT received = GXE_CONN_CLOSED;
      std::thread receiver([&] {
        if (c.fullQueue) return;  // it would take a queued message
        unsigned long f, t, k;
        GXPtr<IGXBuffer> buffer;
        received = p.toB->RecvBuffer(&f, &t, &k, buffer.put());
      });
      std::this_thread::sleep_for(20ms);
      for (int i = 0; i < c.answered; ++i) p.Answer(Name(i), GXCONN_LAST_REPLY, Name(i));
      if (c.fullQueue)
        p.toB->Close();
      else
        p.fromA->Close();
      EXPECT_TRUE(WaitFor([&] { return ended == kWaiters; })) << "waits still asleep after the break";
      while (ended < kWaiters) {  // a receive passes the reader's place on and wakes them, so the test ends
        unsigned long f, t, k;
        GXPtr<IGXBuffer> buffer;
        p.toB->RecvBuffer(&f, &t, &k, buffer.put());
      }
      for (auto& t : waiters) t.join();
      receiver.join();
      for (int i = 0; i < kWaiters; ++i) {
        const Outcome& got = outcomes[static_cast<size_t>(i)];
        if (i < c.answered) {
          EXPECT_EQ(got.last, GXCONN_S_LAST) << Name(i);
          EXPECT_EQ(got.text, Name(i));
        } else {
          EXPECT_EQ(got.last, GXE_CONN_CLOSED) << Name(i);
        }
      }
      EXPECT_EQ(received, GXE_CONN_CLOSED);
    }
}

}  // namespace
}  // namespace gx::conn::test
