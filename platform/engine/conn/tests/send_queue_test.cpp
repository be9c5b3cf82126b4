// Sending through the connection's queue: frames of many threads, small and
// large, stay whole and in each sender's order; answers a receive thread
// holds back for a batch still go out while it is busy, and reach their
// requesters (or those fail) however the connection ends.
#include <gtest/gtest.h>

#include <thread>

#include "conn_test_support.h"
#include "gx/stream.h"

namespace gx::conn::test {
namespace {

constexpr unsigned long kReqType = 0x06010001;

// The bytes of message `seq` of sender `sender`.
std::string Payload(size_t size, unsigned sender, unsigned seq) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + sender * 31 + seq) & 0xFF);
  return bytes;
}

TEST(SendQueueTest, ConcurrentSendersKeepEveryFrameWholeAndInOrder) {
  // Sizes on both sides of the copying limit and of the read-ahead.
  const size_t kSizes[] = {0, 1, 64, 65536, 65537, 300000, 16};
  constexpr unsigned kSenders = 8;
  constexpr unsigned kPerSender = 40;
  Side a, b;
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  GXPtr<IGXConn> fromA = b.Accepted();

  std::vector<std::thread> senders;
  for (unsigned s = 0; s < kSenders; ++s)
    senders.emplace_back([&, s] {
      for (unsigned seq = 0; seq < kPerSender; ++seq) {
        std::string bytes = Payload(kSizes[(s + seq) % std::size(kSizes)], s, seq);
        ASSERT_EQ(toB->Send(GXCONN_ONEWAY, kReqType + s, seq, reinterpret_cast<const uint8_t*>(bytes.data()),
                            bytes.size(), 0),
                  GX_OK);
      }
    });
  std::vector<unsigned> next(kSenders, 0);
  unsigned bad = 0;
  for (unsigned n = 0; n < kSenders * kPerSender; ++n) {
    unsigned long first, type, key;
    GXPtr<IGXBuffer> buffer;
    ASSERT_EQ(fromA->RecvBuffer(&first, &type, &key, buffer.put()), GX_OK);
    unsigned s = static_cast<unsigned>(type - kReqType);
    ASSERT_LT(s, kSenders);
    EXPECT_EQ(key, next[s]) << "sender " << s;
    if (TextOf(buffer.get()) != Payload(kSizes[(s + key) % std::size(kSizes)], s, static_cast<unsigned>(key))) ++bad;
    next[s] = static_cast<unsigned>(key) + 1;
  }
  for (auto& t : senders) t.join();
  EXPECT_EQ(bad, 0u);
}

TEST(SendQueueTest, HeldAnswersGoOutWhileTheReceiverIsBusy) {
  // Also when output waiting for the next frame (GX_STREAM_ATTR_WITH_NEXT_FRAME)
  // is in the queue before the held answer.
  for (bool output : {false, true}) {
  SCOPED_TRACE(output ? "after output held for it" : "alone");
  Side a, b;
  uint16_t port = b.Listen();
  GXPtr<IGXConn> toB = a.Connect(port);
  GXPtr<IGXConn> fromA = b.Accepted();
  GXPtr<IGXEvent> first, second;
  ASSERT_EQ(toB->SendBufferRequest(kReqType, BufferOf("one").get(), first.put()), GX_OK);
  ASSERT_EQ(toB->SendBufferRequest(kReqType, BufferOf("two").get(), second.put()), GX_OK);
  std::this_thread::sleep_for(100ms);  // both requests wait at B when it reads

  // B takes the first while the second is already there, answers it, and
  // then stays away (as a slow protocol would) instead of receiving again.
  unsigned long f, type, key;
  GXPtr<IGXBuffer> request;
  ASSERT_EQ(fromA->RecvBuffer(&f, &type, &key, request.put()), GX_OK);
  EXPECT_EQ(TextOf(request.get()), "one");
  GXPtr<IGXStream> stream;  // kept: its release would write what it holds
  if (output) {
    ASSERT_EQ(fromA->CreateStream(16, key, stream.put()), GX_OK);
    unsigned long on = 1;
    ASSERT_EQ(stream->SetAttributes(GX_STREAM_ATTR_WITH_NEXT_FRAME, &on), GX_OK);
    ASSERT_EQ(stream->Send(0, "part one", 8), GX_OK);
    ASSERT_EQ(stream->Close(), GX_OK);
  }
  ASSERT_EQ(fromA->SendBuffer(GXCONN_LAST_REPLY, 0, key, BufferOf("answer one").get(), 0), GX_OK);

  GXPtr<IGXBuffer> reply;
  if (output) {
    ASSERT_EQ(toB->GetNextBuffer(first.get(), 5000, reply.put(), nullptr), GX_OK);
    EXPECT_EQ(TextOf(reply.get()), "part one");
  }
  ASSERT_EQ(toB->GetNextBuffer(first.get(), 5000, reply.put(), nullptr), GXCONN_S_LAST);
  EXPECT_EQ(TextOf(reply.get()), "answer one");

  ASSERT_EQ(fromA->RecvBuffer(&f, &type, &key, request.put()), GX_OK);
  EXPECT_EQ(TextOf(request.get()), "two");
  ASSERT_EQ(fromA->SendBuffer(GXCONN_LAST_REPLY, 0, key, BufferOf("answer two").get(), 0), GX_OK);
  ASSERT_EQ(toB->GetNextBuffer(second.get(), 5000, reply.put(), nullptr), GXCONN_S_LAST);
  EXPECT_EQ(TextOf(reply.get()), "answer two");
  }
}

// B takes a batch of requests that came together, so it holds their
// answers back for one write, answers some of them and then ends in one of
// several ways. Answers it gave go out whole, the others' requesters fail,
// and nobody waits for ever.
enum class BatchEnd { kReceiveAgain, kCloseB, kCloseA };
struct BatchCase {
  const char* name;
  int answered;
  BatchEnd end;
};

TEST(SendQueueTest, HeldAnswersOfABatchReachTheirRequestersOrTheyFail) {
  const BatchCase kCases[] = {
      {"all answered, B waits for more", 3, BatchEnd::kReceiveAgain},
      {"all answered, B closes at once", 3, BatchEnd::kCloseB},
      {"two answered, B closes at once", 2, BatchEnd::kCloseB},
      {"nothing answered, B closes", 0, BatchEnd::kCloseB},
      {"A closes, then B answers", 3, BatchEnd::kCloseA},
  };
  constexpr int kBatch = 3;
  for (const BatchCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Side a, b;
    uint16_t port = b.Listen();
    GXPtr<IGXConn> toB = a.Connect(port);
    GXPtr<IGXConn> fromA = b.Accepted();
    std::vector<GXPtr<IGXEvent>> events(kBatch);
    for (int i = 0; i < kBatch; ++i)
      ASSERT_EQ(toB->SendBufferRequest(kReqType, BufferOf("q" + std::to_string(i)).get(), events[i].put()), GX_OK);
    std::this_thread::sleep_for(100ms);  // all of them wait at B when it reads

    std::vector<unsigned long> keys;
    for (int i = 0; i < kBatch; ++i) {
      unsigned long f, type, key;
      GXPtr<IGXBuffer> request;
      ASSERT_EQ(fromA->RecvBuffer(&f, &type, &key, request.put()), GX_OK);
      EXPECT_EQ(TextOf(request.get()), "q" + std::to_string(i));
      keys.push_back(key);
    }
    if (c.end == BatchEnd::kCloseA) {
      toB->Close();
      std::this_thread::sleep_for(50ms);
    }
    for (int i = 0; i < c.answered; ++i) {
      HRESULT hr = fromA->SendBuffer(GXCONN_LAST_REPLY, 0, keys[i], BufferOf("a" + std::to_string(i)).get(), 0);
      EXPECT_TRUE(hr == GX_OK || (c.end == BatchEnd::kCloseA && hr == GXE_CONN_CLOSED)) << std::hex << hr;
    }
    HRESULT received = GX_OK;
    std::thread receiver;
    if (c.end == BatchEnd::kReceiveAgain)
      receiver = std::thread([&] {  // blocks: nothing more comes until A closes
        unsigned long f, type, key;
        GXPtr<IGXBuffer> request;
        received = fromA->RecvBuffer(&f, &type, &key, request.put());
      });
    else if (c.end == BatchEnd::kCloseB)
      fromA->Close();

    for (int i = 0; i < kBatch; ++i) {
      GXPtr<IGXBuffer> reply;
      HRESULT hr = toB->GetNextBuffer(events[i].get(), 5000, reply.put(), nullptr);
      if (i < c.answered && c.end != BatchEnd::kCloseA) {
        EXPECT_EQ(hr, GXCONN_S_LAST) << i;
        EXPECT_EQ(TextOf(reply.get()), "a" + std::to_string(i));
      } else {
        EXPECT_EQ(hr, GXE_CONN_CLOSED) << i;
      }
    }
    if (c.end == BatchEnd::kReceiveAgain) {
      toB->Close();
      receiver.join();
      EXPECT_EQ(received, GXE_CONN_CLOSED);
    } else {
      unsigned long f, type, key;
      GXPtr<IGXBuffer> request;
      EXPECT_EQ(fromA->RecvBuffer(&f, &type, &key, request.put()), GXE_CONN_CLOSED);
    }
  }
}

}  // namespace
}  // namespace gx::conn::test
