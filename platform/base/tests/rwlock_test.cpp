// Locks of the base library: GXRWLock and GXLightRWLock (the same tests
// for both) under threads, the re-entrant
// gxmutex calls and GXSYNC_SET.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/light_rwlock.h"
#include "gx/results.h"
#include "gx/rwlock.h"
#include "gx/sync.h"

namespace {

using namespace std::chrono_literals;

// Bound for waits that succeed at once unless the lock is broken; a broken
// lock fails the test instead of hanging it.
constexpr auto kLiveness = 30s;

// Lets a test wait until a condition on shared counters holds.
class Rendezvous {
 public:
  void bump(std::atomic<int>& counter) {
    std::lock_guard<std::mutex> hold(m_mutex);
    ++counter;
    m_changed.notify_all();
  }
  template <class Pred>
  bool waitFor(Pred pred) {
    std::unique_lock<std::mutex> hold(m_mutex);
    return m_changed.wait_for(hold, kLiveness, pred);
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
};

template <class Lock>
class RWLock : public ::testing::Test {};
using LockKinds = ::testing::Types<GXRWLock, GXLightRWLock>;
TYPED_TEST_SUITE(RWLock, LockKinds);

TYPED_TEST(RWLock, WritersExcludeReadersAndEachOther) {
  TypeParam lock;
  ASSERT_EQ(lock.Init(nullptr), GX_OK);
  std::atomic<int> readersInside{0}, writersInside{0}, violations{0};
  long guarded = 0;  // written only under the exclusive lock, read under shared
  constexpr int kThreads = 8, kRounds = 3000;

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        if ((i + t) % 4 == 0) {
          lock.Lock(1);
          if (writersInside.fetch_add(1) != 0 || readersInside.load() != 0) ++violations;
          ++guarded;
          writersInside.fetch_sub(1);
          lock.Unlock(1);
        } else {
          lock.Lock(0);
          readersInside.fetch_add(1);
          if (writersInside.load() != 0) ++violations;
          volatile long seen = guarded;
          (void)seen;
          readersInside.fetch_sub(1);
          lock.Unlock(0);
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(violations.load(), 0);
  EXPECT_EQ(guarded, kThreads * kRounds / 4);
}

TYPED_TEST(RWLock, SeveralReadersHoldItAtOnce) {
  TypeParam lock;
  lock.Init(nullptr);
  Rendezvous meet;
  std::atomic<int> inside{0};
  std::atomic<bool> allMet{true};
  constexpr int kReaders = 4;

  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&] {
      lock.Lock(0);
      meet.bump(inside);
      if (!meet.waitFor([&] { return inside.load() == kReaders; })) allMet = false;
      lock.Unlock(0);
    });
  }
  for (std::thread& th : readers) th.join();
  EXPECT_TRUE(allMet.load()) << "readers did not share the lock";
}

// Readers that keep arriving while a writer waits must queue behind it:
// the writer gets in as soon as the readers already inside have left.
TYPED_TEST(RWLock, WaitingWriterGoesBeforeReadersArrivingAfterIt) {
  TypeParam lock;
  lock.Init(nullptr);
  std::mutex orderMutex;
  std::vector<std::string> order;
  auto record = [&](std::string who) {
    std::lock_guard<std::mutex> hold(orderMutex);
    order.push_back(std::move(who));
  };

  lock.Lock(0);  // the reader already inside
  std::thread writer([&] {
    lock.Lock(1);
    record("writer");
    lock.Unlock(1);
  });
  std::this_thread::sleep_for(100ms);  // let the writer queue up

  std::vector<std::thread> lateReaders;
  for (int r = 0; r < 3; ++r) {
    lateReaders.emplace_back([&] {
      lock.Lock(0);
      record("reader");
      lock.Unlock(0);
    });
    std::this_thread::sleep_for(20ms);
  }
  std::this_thread::sleep_for(100ms);
  {
    std::lock_guard<std::mutex> hold(orderMutex);
    EXPECT_TRUE(order.empty()) << "a late reader got in past the waiting writer";
  }

  lock.Unlock(0);
  writer.join();
  for (std::thread& th : lateReaders) th.join();
  ASSERT_EQ(order.size(), 4u);
  EXPECT_EQ(order[0], "writer");
}

TYPED_TEST(RWLock, UnmatchedUnlockIsRefusedAndChangesNothing) {
  struct Case {
    const char* name;
    unsigned long held;  // 0 nothing, 1 shared, 2 exclusive
    unsigned long unlockFlag;
  };
  const Case cases[] = {
      {"exclusive unlock, nothing held", 0, 1},
      {"shared unlock, nothing held", 0, 0},
      {"shared unlock while a writer holds it", 2, 0},
      {"exclusive unlock while a reader holds it", 1, 1},
  };
  for (const Case& c : cases) {
    TypeParam lock;
    lock.Init(nullptr);
    if (c.held) lock.Lock(c.held == 2);
    EXPECT_EQ(lock.Unlock(c.unlockFlag), GXE_NOTAVAILABLE) << c.name;
    if (c.held) {
      EXPECT_EQ(lock.Unlock(c.held == 2), GX_OK) << c.name;
    }
    EXPECT_EQ(lock.Lock(1), GX_OK);
    EXPECT_EQ(lock.Unlock(1), GX_OK) << c.name;
  }
}

// The inner unlock of a nested section must not let others in while the
// outer one still runs; the counter would then lose increments.
TEST(GxMutex, NestedLockingByTheOwnerStillExcludesOthers) {
  mutex_t mutex;
  ASSERT_EQ(mutex_init(&mutex), 0);
  long counter = 0;
  constexpr int kThreads = 4, kRounds = 5000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        gxmutex_lock(&mutex);
        {
          GXMutexGuard inner(mutex);
        }
        long v = counter;
        std::this_thread::yield();
        counter = v + 1;
        gxmutex_unlock(&mutex);
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(counter, kThreads * kRounds);
  EXPECT_EQ(mutex_destroy(&mutex), 0);
}

TEST(GxMutex, UnlockByAnotherThreadIsRefused) {
  mutex_t mutex;
  mutex_init(&mutex);
  gxmutex_lock(&mutex);
  int fromOther = 0;
  std::thread([&] { fromOther = gxmutex_unlock(&mutex); }).join();
  EXPECT_EQ(fromOther, EPERM);
  EXPECT_EQ(gxmutex_unlock(&mutex), 0) << "the owner still holds it";
  EXPECT_EQ(gxmutex_unlock(&mutex), EPERM) << "and now nobody does";
  EXPECT_EQ(gxmutex_lock(nullptr), EINVAL);
  mutex_destroy(&mutex);
}

// A stand-in service object; GXSYNC_SET only moves its pointer.
struct FakeService : IGXObject {
  HRESULT QueryInterface(const GUID&, void**) override { return GXE_NOINTERFACE; }
  unsigned long AddRef() override { return 1; }
  unsigned long Release() override { return 1; }
};

TEST(SyncSet, ReturnsThePointerItReplaced) {
  mutex_t mutex;
  mutex_init(&mutex);
  FakeService a, b;
  FakeService* slot = nullptr;
  void** raw = reinterpret_cast<void**>(&slot);

  EXPECT_EQ(GXSYNC_SET(raw, &a, &mutex), nullptr);
  EXPECT_EQ(slot, &a);
  EXPECT_EQ(GXSYNC_SET(raw, &b, &mutex), &a);
  EXPECT_EQ(GXSYNC_SET(raw, nullptr, &mutex), &b);
  EXPECT_EQ(slot, nullptr);
  EXPECT_EQ(GXSYNC_SET(nullptr, &a, &mutex), nullptr);

  gxmutex_lock(&mutex);  // a holder's setter may already hold its mutex
  EXPECT_EQ(GXSYNC_SET(raw, &a, &mutex), nullptr);
  gxmutex_unlock(&mutex);
  mutex_destroy(&mutex);
}

// Every pointer stored is handed back exactly once (or is the one left in
// the slot), however many threads swap at once: no reference is lost or
// released twice.
TEST(SyncSet, ConcurrentSwapsHandEveryPointerBackOnce) {
  mutex_t mutex;
  mutex_init(&mutex);
  constexpr int kThreads = 4, kSwaps = 2000;
  std::vector<FakeService> services(kThreads * kSwaps);
  void* slot = nullptr;
  std::vector<std::vector<IGXObject*>> returned(kThreads);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSwaps; ++i) {
        IGXObject* old = GXSYNC_SET(&slot, &services[t * kSwaps + i], &mutex);
        if (old) returned[t].push_back(old);
      }
    });
  }
  for (std::thread& th : threads) th.join();

  std::map<const void*, int> handedBack;
  for (const auto& list : returned) {
    for (IGXObject* p : list) ++handedBack[p];
  }
  ++handedBack[slot];
  ASSERT_EQ(handedBack.size(), services.size());
  for (const FakeService& s : services) EXPECT_EQ(handedBack[static_cast<const IGXObject*>(&s)], 1);
  mutex_destroy(&mutex);
}

}  // namespace
