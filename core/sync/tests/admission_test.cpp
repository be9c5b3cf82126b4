// Admissions on real threads: readers of one path take turns, the holder of
// a Lock re-enters freely, a high-priority reclaim goes before queued
// writers, a removal wakes every waiter.
#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dsync_test_support.h"

using namespace dsynctest;

namespace {

// Waits until `n` threads wait on the path's entry.
bool Queued(GXDSyncModule* module, const char* path, size_t n) {
  // Each poll takes the entry and its lock afresh and adds up both queues, so `n` covers normal
  // and high-priority waiters together. Tests call this before their next step: without it, a
  // thread that has not yet started could pass for one that waits. The guard is declared after the
  // entry hold, so the lock is released before the entry is let go.
  return Eventually([&] {
    GXDSyncOpHold entry(module, path);
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    return entry->normal.size() + entry->high.size() >= n;
  });
}

}  // namespace

using Admissions = DSyncFixture;

TEST_F(Admissions, TwoReadersOfOnePathTakeTurns) {
  auto node = Child(root.get(), "r");
  uint8_t got = 0;
  // This thread takes the turn and keeps it until its RdrWrFinish below, which is what makes the
  // second reader wait.
  ASSERT_EQ(module->ReaderStart("/r", static_cast<GXDSyncNode*>(node.get()), &got), GX_OK);
  EXPECT_EQ(got, 1);
  std::atomic<bool> second{false};
  std::thread other([&] {
    uint8_t g = 0;
    EXPECT_EQ(module->ReaderStart("/r", nullptr, &g), GX_OK);
    second = true;
    module->RdrWrFinish("/r", 0, 0);
  });
  ASSERT_TRUE(Queued(module.get(), "/r", 1));
  // This check means something only because the other reader is known to be queued by now.
  EXPECT_FALSE(second);
  // The finish has to come before the join, since the other thread cannot leave ReaderStart until
  // the turn is given up.
  module->RdrWrFinish("/r", 0, 0);
  other.join();
  EXPECT_TRUE(second);
  // A null node is accepted, as the second reader showed; a null path or a null result pointer is
  // refused.
  EXPECT_EQ(module->ReaderStart(nullptr, nullptr, &got), GXE_POINTER);
  EXPECT_EQ(module->ReaderStart("/r", nullptr, nullptr), GXE_POINTER);
}

TEST_F(Admissions, TheLockHolderReentersAndOthersWaitForUnlock) {
  auto node = Child(root.get(), "l", List({{"k", "1"}}).get());
  ASSERT_EQ(node->Lock(0, nullptr, 0), GX_OK);
  // The owner reads, writes and takes the token again without waiting.
  IGXValList* out = nullptr;
  ASSERT_EQ(node->GetData(nullptr, &out), GX_OK);
  out->Release();
  ASSERT_EQ(node->SetData(List({{"k", "2"}}).get(), 0), GX_OK);
  // This admission comes on top of the one Lock holds and needs its own RdrWrFinish. The zero
  // counts at the end of the test show that each was given back.
  ASSERT_EQ(module->GetWrToken("/l", static_cast<GXDSyncNode*>(node.get()), GXDSYNC_TASK_WRITE, nullptr, {}), GX_OK);
  module->RdrWrFinish("/l", 1, 0);

  std::atomic<bool> read{false};
  // A plain string is enough: the reader writes it and this thread looks at it only after the
  // join.
  std::string seen;
  std::thread reader([&] {
    IGXValList* list = nullptr;
    EXPECT_EQ(node->GetData(nullptr, &list), GX_OK);
    seen = Text(list, "k");
    if (list) list->Release();
    read = true;
  });
  ASSERT_TRUE(Queued(module.get(), "/l", 1));
  EXPECT_FALSE(read);
  // Written while the reader waits, so the reader must return 3 and not the 2 from before it
  // queued.
  ASSERT_EQ(node->SetData(List({{"k", "3"}}).get(), 0), GX_OK);
  // An Unlock from a thread that holds nothing changes nothing.
  std::thread([&] { EXPECT_EQ(node->Unlock(0, nullptr, 0), GX_OK); }).join();
  EXPECT_FALSE(read);
  ASSERT_EQ(node->Unlock(0, nullptr, 0), GX_OK);
  reader.join();
  EXPECT_EQ(seen, "3");
  GXDSyncOpHold entry(module.get(), "/l");
  EXPECT_EQ(entry->wcnt, 0u);
  EXPECT_EQ(entry->rcnt, 0u);
}

TEST_F(Admissions, AHighPriorityReclaimGoesBeforeQueuedWriters) {
  auto node = Child(root.get(), "h");
  auto* n = static_cast<GXDSyncNode*>(node.get());
  uint8_t got = 0;
  // Holding the path here forces both threads below into the queues.
  ASSERT_EQ(module->WriterStart("/h", n, &got, GXDSYNC_INTENT_WRITE, 0), GX_OK);
  std::mutex orderMutex;
  std::vector<std::string> order;
  auto writer = [&](const char* who, uint32_t intent, uint8_t high) {
    uint8_t g = 0;
    EXPECT_EQ(module->WriterStart("/h", n, &g, intent, high), GX_OK);
    {
      // Noted while the admission is still held, so the order of the names is the order of the
      // admissions.
      std::lock_guard<std::mutex> hold(orderMutex);
      order.push_back(who);
    }
    // A finished write is reported as 1; a reclaim passes its own intent.
    module->RdrWrFinish("/h", intent == GXDSYNC_INTENT_WRITE ? 1 : intent, 0);
  };
  std::thread normal(writer, "normal", GXDSYNC_INTENT_WRITE, 0);
  ASSERT_TRUE(Queued(module.get(), "/h", 1));
  // The reclaim starts only once the normal writer is queued. It arrives second and must still go
  // first, which arrival order alone would not give.
  std::thread reclaim(writer, "reclaim", GXDSYNC_INTENT_RECLAIM, 1);
  ASSERT_TRUE(Queued(module.get(), "/h", 2));
  module->RdrWrFinish("/h", 1, 0);
  normal.join();
  reclaim.join();
  EXPECT_EQ(order, (std::vector<std::string>{"reclaim", "normal"}));
}

// The thread a reclaim waited for asks again as soon as it is done (a loop
// of Lock, SetData, Unlock): the reclaim it woke goes first, whether the
// thread asks to write or to read.
TEST_F(Admissions, AThreadAskingAgainAtOnceDoesNotPassTheReclaimItWoke) {
  auto node = Child(root.get(), "again");
  auto* n = static_cast<GXDSyncNode*>(node.get());
  const std::vector<std::pair<const char*, std::function<void()>>> again = {
      {"Lock", [&] {
         EXPECT_EQ(node->Lock(0, nullptr, 0), GX_OK);
         EXPECT_EQ(node->Unlock(0, nullptr, 0), GX_OK);
       }},
      {"GetData", [&] {
         IGXValList* out = nullptr;
         EXPECT_EQ(node->GetData(nullptr, &out), GX_OK);
         if (out) out->Release();
       }},
  };
  for (const auto& [how, ask] : again) {
    ASSERT_EQ(node->Lock(0, nullptr, 0), GX_OK) << how;
    std::mutex orderMutex;
    std::vector<std::string> order;
    auto note = [&](const char* who) {
      std::lock_guard<std::mutex> hold(orderMutex);
      order.push_back(who);
    };
    std::thread reclaim([&] {
      uint8_t g = 0;
      EXPECT_EQ(module->WriterStart("/again", n, &g, GXDSYNC_INTENT_RECLAIM, 1), GX_OK);
      note("reclaim");
      module->RdrWrFinish("/again", GXDSYNC_INTENT_RECLAIM, 0);
    });
    ASSERT_TRUE(Queued(module.get(), "/again", 1)) << how;
    // Unlock wakes the reclaim, but that thread may not have run yet when ask() requests the path
    // again. The request must wait in that gap, or "holder" would be noted first.
    ASSERT_EQ(node->Unlock(0, nullptr, 0), GX_OK);
    ask();
    note("holder");
    reclaim.join();
    EXPECT_EQ(order, (std::vector<std::string>{"reclaim", "holder"})) << how;
    // The second round uses the same path, so the first must leave no woken reclaim and no
    // admission counted.
    GXDSyncOpHold entry(module.get(), "/again");
    std::lock_guard<std::recursive_mutex> hold(entry->lock);
    EXPECT_EQ(entry->highWoken, 0u) << how;
    EXPECT_EQ(entry->wcnt + entry->rcnt, 0u) << how;
  }
}

TEST_F(Admissions, ARemovalWakesEveryWaiterWithARefusal) {
  auto node = Child(root.get(), "w");
  auto* n = static_cast<GXDSyncNode*>(node.get());
  ASSERT_EQ(node->Lock(0, nullptr, 0), GX_OK);
  std::vector<std::future<HRESULT>> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.push_back(std::async(std::launch::async, [&, i] {
      // One reader and two writers wait, which covers both kinds of admission. `i` is captured by
      // value because the loop goes on changing it.
      uint8_t g = 0;
      return i == 0 ? module->ReaderStart("/w", n, &g) : module->WriterStart("/w", n, &g, GXDSYNC_INTENT_WRITE, 0);
    }));
  // All three must be waiting before the removal; a thread that came later would not show that
  // waiters are woken.
  ASSERT_TRUE(Queued(module.get(), "/w", 3));
  // The owner removes the node it holds.
  ASSERT_EQ(node->RemoveNode(), GX_OK);
  for (auto& w : waiters) {
    ASSERT_EQ(w.wait_for(kLiveness), std::future_status::ready);
    // A refused waiter holds no admission, so none of them calls RdrWrFinish.
    EXPECT_EQ(w.get(), GXE_NOTAVAILABLE);
  }
  EXPECT_FALSE(Find("/w"));
}
