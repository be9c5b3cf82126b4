// Sending through the connection's queue: frames of many threads, small and
// large, stay whole and in each sender's order; answers a receive thread
// holds back for a batch still go out while it is busy.
#include <gtest/gtest.h>

#include <thread>

#include "conn_test_support.h"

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
  ASSERT_EQ(fromA->SendBuffer(GXCONN_LAST_REPLY, 0, key, BufferOf("answer one").get(), 0), GX_OK);

  GXPtr<IGXBuffer> reply;
  ASSERT_EQ(toB->GetNextBuffer(first.get(), 5000, reply.put(), nullptr), GXCONN_S_LAST);
  EXPECT_EQ(TextOf(reply.get()), "answer one");

  ASSERT_EQ(fromA->RecvBuffer(&f, &type, &key, request.put()), GX_OK);
  EXPECT_EQ(TextOf(request.get()), "two");
  ASSERT_EQ(fromA->SendBuffer(GXCONN_LAST_REPLY, 0, key, BufferOf("answer two").get(), 0), GX_OK);
  ASSERT_EQ(toB->GetNextBuffer(second.get(), 5000, reply.put(), nullptr), GXCONN_S_LAST);
  EXPECT_EQ(TextOf(reply.get()), "answer two");
}

}  // namespace
}  // namespace gx::conn::test
