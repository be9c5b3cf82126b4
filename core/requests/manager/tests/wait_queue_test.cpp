// The wait queue: taking without waiting, waiting until an object comes or
// the wait runs out, the hand-off to the thread that waited last, and the
// bound on spare elements.
#include <future>

#include "req_test_support.h"
#include "wait_queue.h"

using namespace reqtest;
using namespace std::chrono_literals;

namespace {

// A plain object to queue.
class Item final : public IGXObject {
 public:
  // The count starts with the creator's reference, which NewItem adopts rather than adds to.
  explicit Item(int n) : number(n) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  const int number;

 private:
  // Private, so a test can neither put an Item on the stack nor delete it by hand.
  ~Item() = default;
  GXBasic m_ref;
};

// The queue gets no manager, so nothing it does here is logged. Members go in reverse order: the
// queue first, then the thread service, then the clock.
class WaitQueueTest : public ::testing::Test {
 protected:
  WaitQueueTest() {
    GXCreateModuleThread(threads.put(), clock);
    queue = GXPtr<GXWaitQueue>::Adopt(new GXWaitQueue(threads.get(), nullptr));
  }
  static GXPtr<Item> NewItem(int n) { return GXPtr<Item>::Adopt(new Item(n)); }
  // The number of what GetHead gave, -1 for nothing.
  static int NumberOf(IGXObject* object) { return object ? static_cast<Item*>(object)->number : -1; }
  int Take(unsigned long flags = 0, HRESULT* hr = nullptr) {
    GXPtr<IGXObject> out;
    HRESULT r = queue->GetHead(flags, 0, out.put());
    if (hr) *hr = r;
    return NumberOf(out.get());
  }
  // A thread that waits in GetHead; its result and what it got.
  std::future<std::pair<HRESULT, int>> Waiter() {
    // Launched as async because GetHead blocks. The future's destructor joins the thread, so a
    // test must end each wait it starts or it hangs there.
    return std::async(std::launch::async, [this] {
      GXPtr<IGXObject> out;
      HRESULT hr = queue->GetHead(GXQUEUE_WAIT, 0, out.put());
      return std::make_pair(hr, NumberOf(out.get()));
    });
  }
  unsigned long Count() {
    // Starts at a number no test expects, so a Count that writes nothing shows up.
    unsigned long n = 99;
    queue->Count(&n);
    return n;
  }

  std::shared_ptr<GXManualClock> clock = std::make_shared<GXManualClock>();
  GXPtr<IGXModuleThread> threads;
  GXPtr<GXWaitQueue> queue;
};

TEST_F(WaitQueueTest, TakesInOrderAndAnswersAtOnceWhenEmptyWithoutWaiting) {
  HRESULT hr = 1;
  EXPECT_EQ(Take(0, &hr), -1);
  EXPECT_EQ(hr, GX_OK);
  queue->AddTail(NewItem(1).get());
  queue->AddTail(NewItem(2).get());
  queue->AddHead(NewItem(0).get());
  EXPECT_EQ(Count(), 3u);
  EXPECT_EQ(Take(), 0);
  EXPECT_EQ(Take(), 1);
  EXPECT_EQ(Take(GXQUEUE_WAIT), 2) << "an item queued is taken without waiting";
  EXPECT_EQ(Count(), 0u);
  EXPECT_EQ(queue->GetHead(0, 0, nullptr), GXE_POINTER);
  EXPECT_EQ(queue->AddTail(nullptr), GXE_POINTER);
}

TEST_F(WaitQueueTest, AWaitEndsWithAnObjectOrRunsOutAfterSixtySeconds) {
  auto timesOut = Waiter();
  // The clock may move only once the waiter sleeps on it, or the advance could miss its wait. 59 s
  // plus 1 s then makes exactly kWaitSeconds.
  ASSERT_TRUE(clock->AwaitSleepers(1, kLiveness));
  clock->Advance(59s);
  EXPECT_EQ(timesOut.wait_for(0s), std::future_status::timeout) << "gave up early";
  clock->Advance(1s);
  EXPECT_EQ(timesOut.get(), std::make_pair(GXE_REQ_WAITTIMEOUT, -1));
  EXPECT_EQ(queue->WaiterCount(), 0u) << "a timed-out waiter leaves the list";

  auto gets = Waiter();
  // The count rises as the waiter links itself, perhaps before it sleeps; an object can be handed
  // to it from then on.
  ASSERT_TRUE(Eventually([&] { return queue->WaiterCount() == 1; }));
  queue->AddTail(NewItem(7).get());
  EXPECT_EQ(gets.get(), std::make_pair(GX_OK, 7));
}

TEST_F(WaitQueueTest, ANewObjectGoesToTheThreadThatBeganWaitingLast) {
  auto older = Waiter();
  // The first waiter must be linked before the second starts, or which is newer would be left to
  // chance.
  ASSERT_TRUE(Eventually([&] { return queue->WaiterCount() == 1; }));
  auto newer = Waiter();
  ASSERT_TRUE(Eventually([&] { return queue->WaiterCount() == 2; }));

  queue->AddTail(NewItem(1).get());
  EXPECT_EQ(newer.get(), std::make_pair(GX_OK, 1));
  EXPECT_EQ(Count(), 0u) << "handed over, never queued";
  EXPECT_EQ(queue->WaiterCount(), 1u) << "Count leaves waiting threads out";

  // With nothing queued, AddHead and AddTail hand over alike.
  queue->AddHead(NewItem(2).get());
  EXPECT_EQ(older.get(), std::make_pair(GX_OK, 2));
}

TEST_F(WaitQueueTest, KeepsAtMostFiveHundredAndOneSpareElements) {
  for (int i = 0; i < 600; ++i) queue->AddTail(NewItem(i).get());
  // An element is kept while the spares number 500 or fewer, so the first 501 takes each keep one
  // and the other 99 delete theirs.
  for (int i = 0; i < 600; ++i) ASSERT_EQ(Take(), i);
  EXPECT_EQ(queue->SpareCount(), 501u);
  queue->AddTail(NewItem(1).get());
  EXPECT_EQ(queue->SpareCount(), 500u) << "a spare was used again";
}

}  // namespace
