// The base library's message queue: order and single delivery with one and
// four readers, Close waking blocked readers and destroying what is queued,
// and the calls it refuses (a Put after Close, an unregistered reader).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gx/msgqueue.h"

namespace {

using namespace std::chrono_literals;

// Bound for waits that end at once unless the queue is broken.
constexpr auto kLiveness = 30s;

// Counts the messages alive, so a test sees what the queue destroyed.
struct Counted final : GXMsg {
  explicit Counted(int v) : value(v) { ++alive; }
  ~Counted() override { --alive; }
  int value;
  static inline std::atomic<int> alive{0};
};

std::unique_ptr<GXMsgQueue> OpenQueue() {
  auto queue = std::make_unique<GXMsgQueue>(nullptr, new GXFIFO(GXFIFO_OWNS), new GXFIFO(GXFIFO_OWNS));
  EXPECT_EQ(queue->Open(), GX_OK);
  return queue;
}

TEST(MsgQueueTest, OpensOnce) {
  auto queue = OpenQueue();
  EXPECT_EQ(queue->Open(), GXE_NOTAVAILABLE);
  GXMsgQueue unopened(nullptr, new GXFIFO(GXFIFO_OWNS), new GXFIFO(GXFIFO_OWNS));
  Counted early(1);
  EXPECT_EQ(unopened.Put(&early), GXE_NOTAVAILABLE) << "a Put before Open stays the caller's";
}

// Each message reaches one reader, and each reader sees its messages in
// the order they were put, with one reader and with four.
TEST(MsgQueueTest, MessagesComeInOrderEachToOneReader) {
  for (int readers : {1, 4}) {
    SCOPED_TRACE(readers);
    constexpr int kMessages = 20000;
    auto queue = OpenQueue();
    std::vector<std::vector<int>> seen(readers);
    std::vector<std::thread> threads;
    for (int r = 0; r < readers; ++r) {
      GXMsgReader* reader = nullptr;
      ASSERT_EQ(queue->RegisterReader(&reader), GX_OK);
      threads.emplace_back([&, r, reader] {
        GXMsg* message = nullptr;
        while (queue->Get(reader, &message) == GX_OK) {
          auto* counted = static_cast<Counted*>(message);
          seen[r].push_back(counted->value);
          const bool last = counted->value < 0;
          delete counted;
          if (last) break;
        }
      });
    }
    for (int i = 0; i < kMessages; ++i) ASSERT_EQ(queue->Put(new Counted(i)), GX_OK);
    for (int r = 0; r < readers; ++r) queue->Put(new Counted(-1));  // one end mark a reader
    for (auto& t : threads) t.join();
    std::vector<int> all;
    for (auto& one : seen) {
      one.pop_back();  // the end mark
      EXPECT_TRUE(std::is_sorted(one.begin(), one.end()));
      all.insert(all.end(), one.begin(), one.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ(all.size(), static_cast<size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i) ASSERT_EQ(all[i], i);
    EXPECT_EQ(queue->Depth(), 0u);
  }
  EXPECT_EQ(Counted::alive, 0);
}

// Close wakes every blocked reader with GXE_QUEUE_CLOSED, destroys what is
// queued, and refuses later Puts (the message stays the caller's) and Gets.
TEST(MsgQueueTest, CloseWakesReadersDestroysTheQueuedAndRefusesWhatFollows) {
  auto queue = OpenQueue();
  std::vector<std::future<HRESULT>> blocked;
  for (int r = 0; r < 3; ++r) {
    GXMsgReader* reader = nullptr;
    ASSERT_EQ(queue->RegisterReader(&reader), GX_OK);
    blocked.push_back(std::async(std::launch::async, [&queue, reader] {
      GXMsg* message = nullptr;
      return queue->Get(reader, &message);
    }));
  }
  std::this_thread::sleep_for(50ms);  // let them block (the test holds without it)
  queue->Close();
  for (auto& f : blocked) {
    ASSERT_EQ(f.wait_for(kLiveness), std::future_status::ready);
    EXPECT_EQ(f.get(), GXE_QUEUE_CLOSED);
  }

  auto full = OpenQueue();
  for (int i = 0; i < 5; ++i) full->Put(new Counted(i));
  EXPECT_EQ(Counted::alive, 5);
  full->Close();
  EXPECT_EQ(Counted::alive, 0) << "Close destroys what is still queued";
  Counted late(9);
  EXPECT_EQ(full->Put(&late), GXE_QUEUE_CLOSED);
  EXPECT_EQ(Counted::alive, 1) << "a refused message stays the caller's";
  GXMsgReader* reader = nullptr;
  ASSERT_EQ(full->RegisterReader(&reader), GX_OK);
  GXMsg* message = &late;
  EXPECT_EQ(full->Get(reader, &message), GXE_QUEUE_CLOSED);
  EXPECT_EQ(message, nullptr);
  EXPECT_EQ(full->Close(), GX_OK) << "again";
}

TEST(MsgQueueTest, RefusesReadersItDoesNotKnow) {
  auto queue = OpenQueue();
  auto other = OpenQueue();
  GXMsgReader* stranger = nullptr;
  ASSERT_EQ(other->RegisterReader(&stranger), GX_OK);
  queue->Put(new Counted(1));
  GXMsg* message = nullptr;
  EXPECT_EQ(queue->Get(stranger, &message), GXE_NOTAVAILABLE);
  EXPECT_EQ(queue->Get(nullptr, &message), GXE_NOTAVAILABLE);
  EXPECT_EQ(queue->UnregisterReader(stranger), GXE_NOTAVAILABLE);
  EXPECT_EQ(queue->Depth(), 1u) << "nothing was taken";

  // A reader unregistered while it waits wakes, refused; its handle is
  // then unknown.
  auto empty = OpenQueue();
  GXMsgReader* reader = nullptr;
  ASSERT_EQ(empty->RegisterReader(&reader), GX_OK);
  auto waiting = std::async(std::launch::async, [&] {
    GXMsg* m = nullptr;
    return empty->Get(reader, &m);
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(empty->UnregisterReader(reader), GX_OK);
  ASSERT_EQ(waiting.wait_for(kLiveness), std::future_status::ready);
  EXPECT_EQ(waiting.get(), GXE_NOTAVAILABLE);
  EXPECT_EQ(empty->UnregisterReader(reader), GXE_NOTAVAILABLE);
  EXPECT_EQ(queue->Put(nullptr), GXE_POINTER);
  EXPECT_EQ(queue->Get(stranger, nullptr), GXE_POINTER);
}

}  // namespace
