// The connection cache kit on a small module and connections of its own: who
// gets a released connection, what is kept, stolen or closed, the limits,
// and the cleaner on a driven clock; then the threads' own slots: what a
// thread keeps is seen, counted, taken, stolen and closed like the item's
// free entries, and given back when the thread ends.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "gx/clock.h"
#include "gx/object.h"
#include "driver_kit/conn_cache.h"

namespace {

struct TestConn;

struct TestModule {
  uint32_t maxConn = 0;
  uint32_t timeout = 120;
  GXManualClock clock;
  mutable std::mutex lock;         // messages come from every thread
  std::vector<uint32_t> messages;  // every message, debug ones included
  uint32_t CacheMaxConn(int32_t) const { return maxConn; }
  uint32_t CacheConnTimeOut(int32_t) const { return timeout; }
  uint32_t CacheNowSeconds() const { return static_cast<uint32_t>(clock.WallMs() / 1000); }
  void CacheLog(int32_t, uint32_t id, uint32_t, bool, const GXCacheLogArg&) {
    std::lock_guard hold(lock);
    messages.push_back(id);
  }
  void CacheClean() {}
  size_t Logged(uint32_t id) const {
    std::lock_guard hold(lock);
    return std::count(messages.begin(), messages.end(), id);
  }
};

std::atomic<int> g_closed = 0;

struct TestConn {
  TestConn(const char* u, const char* p) {
    entry.SetLogin(GXCacheLogin(u, p));
  }
  GXCacheEntry& CacheEntry() { return entry; }
  unsigned long AddRef() { return ++ref; }
  unsigned long CacheRefCount() const { return ref; }
  void CacheDropToFree() { --ref; }
  static void CacheDestroy(TestConn* c) {
    ++g_closed;
    delete c;
  }
  GXCacheEntry entry;
  unsigned long ref = 1;
  std::atomic<bool> inUse = false;  // for the threads' test: in one thread's hands
};

class TestEvent final : public IGXEvent {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEvent, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Set() override {
    ++sets;
    return GX_OK;
  }
  HRESULT Get(unsigned long, unsigned long* mask) override {
    if (mask) *mask = sets ? static_cast<unsigned long>(GX_EVENT_SET) : 0ul;
    return GX_OK;
  }
  HRESULT GetMask(unsigned long* mask) override { return Get(0, mask); }
  HRESULT Reset() override {
    sets = 0;
    return GX_OK;
  }
  int sets = 0;

 private:
  GXBasic m_ref;
};

using Item = GXConnCacheItem<TestModule, TestConn>;
using Cache = GXConnCache<TestModule, TestConn>;

class ConnCache : public ::testing::Test {
 protected:
  void SetUp() override { g_closed = 0; }
  std::unique_ptr<Item> MakeItem(int32_t freeLimit = 16, uint32_t slots = 2) {
    return std::make_unique<Item>(&module, "k", slots, freeLimit, 1, 0);
  }
  // A connection in use, stored in the item.
  TestConn* Add(Item& item, const char* user, const char* password = "pw") {
    auto* c = new TestConn(user, password);
    item.AddEntry(c);
    return c;
  }
  // The last user's release.
  static void Release(Item& item, TestConn* c) { item.RemoveEntry(c->entry.slot); }

  TestModule module;
};

TEST_F(ConnCache, AReleasedConnectionGoesToTheFirstWaiterWithItsCredentials) {
  auto item = MakeItem();
  TestConn* annsConn = Add(*item, "ann");
  GXPtr<TestEvent> bobWaits = GXPtr<TestEvent>::Adopt(new TestEvent);
  GXPtr<TestEvent> annWaits = GXPtr<TestEvent>::Adopt(new TestEvent);
  tagGXCacheWaitEl* bob = item->EnqueueConnRequest(bobWaits.get(), false, "bob", "pw");
  tagGXCacheWaitEl* ann = item->EnqueueConnRequest(annWaits.get(), false, "ann", "pw");

  Release(*item, annsConn);
  EXPECT_EQ(annWaits->sets, 1);
  EXPECT_EQ(bobWaits->sets, 0);
  EXPECT_EQ(item->DequeueConnRequest(ann), annsConn);
  EXPECT_EQ(annsConn->ref, 1u);  // passed on, still in use
  EXPECT_TRUE(item->QueueExists());

  // Only bob waits now: ann's connection is closed for him to open his own.
  Release(*item, annsConn);
  EXPECT_EQ(bobWaits->sets, 1);
  EXPECT_EQ(g_closed, 1);
  EXPECT_TRUE(bob->stolen);
  EXPECT_EQ(item->DequeueConnRequest(bob), nullptr);
  EXPECT_FALSE(item->QueueExists());
  EXPECT_EQ(module.Logged(GXCACHE_WAITER_SERVED), 1u);
  EXPECT_EQ(module.Logged(GXCACHE_STOLEN), 1u);
}

TEST_F(ConnCache, AWaitThatTimesOutLeavesTheQueueInOrder) {
  auto item = MakeItem();
  GXPtr<TestEvent> e = GXPtr<TestEvent>::Adopt(new TestEvent);
  tagGXCacheWaitEl* first = item->EnqueueConnRequest(e.get(), false, "a", "1");
  tagGXCacheWaitEl* second = item->EnqueueConnRequest(e.get(), false, "b", "2");
  tagGXCacheWaitEl* head = item->EnqueueConnRequest(e.get(), true, "c", "3");
  EXPECT_EQ(item->DequeueConnRequest(first), nullptr);  // timed out: unlinked
  TestConn* c = Add(*item, "b", "2");
  Release(*item, c);  // b waits behind c and is preferred
  EXPECT_EQ(item->DequeueConnRequest(second), c);
  EXPECT_EQ(item->DequeueConnRequest(head), nullptr);
  EXPECT_FALSE(item->QueueExists());
  Release(*item, c);  // b is done with it
}

struct KeepCase {
  const char* name;
  int32_t freeLimit;
  int alreadyFree;
  bool kept;
};

TEST_F(ConnCache, AReleasedConnectionIsKeptOnlyBelowTheFreeLimit) {
  const KeepCase cases[] = {
      {"room", 2, 1, true},
      {"free count at the limit", 1, 1, false},
      {"free limit 0 keeps none", 0, 0, false},
  };
  for (const KeepCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_closed = 0;
    auto item = MakeItem(c.freeLimit);
    for (int i = 0; i < c.alreadyFree; ++i) {
      TestConn* f = Add(*item, "other");
      Release(*item, f);
    }
    TestConn* conn = Add(*item, "ann");
    Release(*item, conn);
    EXPECT_EQ(g_closed, c.kept ? 0 : 1);
    EXPECT_EQ(item->FreeCount(), c.alreadyFree + (c.kept ? 1 : 0));
  }
}

TEST_F(ConnCache, FreeEntriesAreTakenByTheirUserAndStolenByOthers) {
  auto item = MakeItem();
  TestConn* conn = Add(*item, "ann", "secret");
  Release(*item, conn);
  EXPECT_EQ(item->GetFreeEntry("ann", "secre", false), nullptr);  // compared whole
  EXPECT_EQ(item->GetFreeEntry("bob", "secret", false), nullptr);
  EXPECT_EQ(item->GetFreeEntry("ann", "secret", false), conn);
  EXPECT_EQ(conn->ref, 1u);
  EXPECT_EQ(item->FreeCount(), 0);

  Release(*item, conn);
  EXPECT_EQ(item->GetFreeEntry("bob", "pw", true), nullptr);
  EXPECT_EQ(g_closed, 1);
  EXPECT_EQ(item->FreeCount(), 0);
  TestConn* bobs = Add(*item, "bob");
  EXPECT_EQ(bobs->entry.slot, 0u);  // the lowest empty slot is used again
  Release(*item, bobs);
}

TEST_F(ConnCache, UsersPerDataSourceFromOneToZeroClosesEveryFreeEntry) {
  auto item = MakeItem();
  TestConn* a = Add(*item, "a");
  TestConn* b = Add(*item, "b");
  TestConn* inUse = Add(*item, "c");
  Release(*item, a);
  Release(*item, b);
  item->SetThreshold("cache_users_per_db", 0);
  EXPECT_EQ(g_closed, 2);
  EXPECT_EQ(item->FreeCount(), 0);
  EXPECT_EQ(item->GetThreshold("cache_users_per_db"), 0);
  Release(*item, inUse);  // kept, but never handed out again
  EXPECT_EQ(item->GetFreeEntry("c", "pw", false), nullptr);
  EXPECT_EQ(item->GetFreeEntry("d", "pw", true), nullptr);
  EXPECT_EQ(g_closed, 2);
}

TEST_F(ConnCache, ThresholdsGrowTheSlotsAndKeepTheirEntries) {
  auto item = MakeItem(16, 2);
  TestConn* a = Add(*item, "a");
  TestConn* b = Add(*item, "b");  // fills the array: it doubles to 4
  EXPECT_EQ(item->GetThreshold("cache_alloc_size"), 4);
  item->SetThreshold("cache_alloc_size", 3);
  EXPECT_EQ(item->GetThreshold("cache_alloc_size"), 4);
  item->SetThreshold("cache_alloc_size", 9);
  EXPECT_EQ(item->GetThreshold("cache_alloc_size"), 9);
  item->SetThreshold("cache_free_entries", 5);
  EXPECT_EQ(item->GetThreshold("cache_free_entries"), 5);
  EXPECT_EQ(item->GetThreshold("no such"), 0);
  Release(*item, a);
  Release(*item, b);
  EXPECT_EQ(item->GetFreeEntry("b", "pw", false), b);
  Release(*item, b);
  EXPECT_EQ(module.Logged(GXCACHE_GROWN), 1u);
}

TEST_F(ConnCache, CacheMaxConnCountsOpenFreeAndConnectingConnections) {
  module.maxConn = 3;
  auto item = MakeItem();
  TestConn* a = Add(*item, "a");
  TestConn* b = Add(*item, "b");
  EXPECT_FALSE(item->CheckMaxConn());
  item->BeginConnect();
  EXPECT_TRUE(item->CheckMaxConn());  // two open, one on its way
  item->EndConnect();
  Release(*item, a);  // free entries count too
  TestConn* c = Add(*item, "c");
  EXPECT_TRUE(item->CheckMaxConn());
  module.maxConn = 0;
  EXPECT_FALSE(item->CheckMaxConn());
  GXPtr<TestEvent> e = GXPtr<TestEvent>::Adopt(new TestEvent);
  tagGXCacheWaitEl* w = item->EnqueueConnRequest(e.get(), false, "d", "pw");
  EXPECT_TRUE(item->CheckMaxConn());  // nobody overtakes a waiter
  item->DequeueConnRequest(w);
  Release(*item, b);
  Release(*item, c);
}

TEST_F(ConnCache, TheCleanerClosesIdleEntriesAfterTheTimeOutAndDropsEmptyItems) {
  Cache cache(&module);
  Item* idle = cache.Create("k", 2, 16, 1, 0);
  Item* waited = cache.Create("w", 2, 16, 1, 0);
  TestConn* conn = Add(*idle, "ann");
  Release(*idle, conn);
  TestConn* other = Add(*waited, "bob");
  Release(*waited, other);
  GXPtr<TestEvent> e = GXPtr<TestEvent>::Adopt(new TestEvent);
  tagGXCacheWaitEl* w = waited->EnqueueConnRequest(e.get(), false, "carl", "pw");

  module.clock.Advance(std::chrono::seconds(120));
  cache.Clean();
  EXPECT_EQ(g_closed, 0);  // idle exactly CacheConnTimeOut: kept
  EXPECT_EQ(cache.Count(), 2u);

  module.clock.Advance(std::chrono::seconds(1));
  cache.Clean();
  EXPECT_EQ(g_closed, 1);  // 121 s: closed, and its item with it
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_EQ(module.Logged(GXCACHE_ITEM_DROPPED), 1u);
  {
    auto hold = cache.Hold();
    EXPECT_EQ(cache.Find("w"), waited);  // an item with a waiter is never cleaned
    EXPECT_EQ(cache.Find("k"), nullptr);
  }
  waited->DequeueConnRequest(w);
}

TEST_F(ConnCache, KeysOfNamesWithSlashesDoNotMeet) {
  EXPECT_NE(GXConnCacheKey("a/b", "c"), GXConnCacheKey("a", "b/c"));
  EXPECT_EQ(GXConnCacheKey("a", "b"), GXConnCacheKey("a", "b"));
}

// A thread of its own that runs what it is given, one call at a time, and
// ends when it goes.
class Worker {
 public:
  Worker() : m_thread([this] { Loop(); }) {}
  ~Worker() { End(); }
  void Run(std::function<void()> f) {
    std::unique_lock lock(m_mutex);
    m_task = std::move(f);
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return !m_task; });
  }
  void End() {
    if (!m_thread.joinable()) return;
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
      m_cv.notify_all();
    }
    m_thread.join();
  }

 private:
  void Loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
      m_cv.wait(lock, [this] { return m_stop || m_task; });
      if (!m_task) return;
      m_task();
      m_task = nullptr;
      m_cv.notify_all();
    }
  }
  std::mutex m_mutex;
  std::condition_variable m_cv;
  std::function<void()> m_task;
  bool m_stop = false;
  std::thread m_thread;
};

// The driver's paths through a cache: the thread's own slot first, then the
// cache lock.
class ThreadSlots : public ConnCache {
 protected:
  void SetUp() override {
    ConnCache::SetUp();
    cache = std::make_unique<Cache>(&module);
    item = Create(key);
  }
  Item* Create(const GXCacheKey& k, int32_t freeLimit = 16) {
    auto hold = cache->Hold();
    return cache->Create(k, 2, freeLimit, 1, 0);
  }
  TestConn* Take(const char* user, Item* in = nullptr, const char* password = "pw") {
    const GXCacheLogin login(user, password);
    if (!in) in = item;
    if (TestConn* c = cache->TakeLocal(in->CacheKey(), login)) return c;
    auto hold = cache->Hold();
    return in->GetFreeEntry(login, false);
  }
  TestConn* Open(const char* user, Item* in = nullptr) {
    auto hold = cache->Hold();
    return Add(in ? *in : *item, user);
  }
  void GiveBack(TestConn* c) {
    const uint32_t now = module.CacheNowSeconds();
    if (c->ref == 1 && cache->GiveBackLocal(c, now)) return;
    auto hold = cache->Hold();
    static_cast<Item*>(c->entry.item)->RemoveEntry(c->entry.slot, now);
  }
  // A connection of `user` opened and given back on `w`: parked in its slot.
  TestConn* ParkOn(Worker& w, const char* user, Item* in = nullptr) {
    TestConn* c = nullptr;
    w.Run([&] { c = ParkOnThisThread(user, in); });
    return c;
  }
  TestConn* ParkOnThisThread(const char* user, Item* in = nullptr) {
    TestConn* c = Open(user, in);
    GiveBack(c);
    return c;
  }
  int32_t FreeCount(Item* in = nullptr) {
    auto hold = cache->Hold();
    return (in ? in : item)->FreeCount();
  }

  const GXCacheKey key{"k"};
  std::unique_ptr<Cache> cache;
  Item* item = nullptr;
};

struct LocalTakeCase {
  const char* name;
  const char* key;
  const char* user;
  const char* password;
  bool same;
};

TEST_F(ThreadSlots, AThreadTakesBackWhatItParkedOnlyForTheSameKeyAndLogin) {
  const LocalTakeCase cases[] = {
      {"same key and login", "k", "ann", "pw", true},
      {"other user", "k", "bob", "pw", false},
      {"password cut short", "k", "ann", "p", false},
      {"other key", "k2", "ann", "pw", false},
  };
  TestConn* ann = Open("ann");
  GiveBack(ann);
  EXPECT_EQ(FreeCount(), 1);
  for (const LocalTakeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestConn* got = cache->TakeLocal(GXCacheKey(c.key), GXCacheLogin(c.user, c.password));
    EXPECT_EQ(got, c.same ? ann : nullptr);
    if (!got) continue;
    EXPECT_EQ(ann->ref, 1u);
    EXPECT_EQ(FreeCount(), 0);
    GiveBack(got);
    EXPECT_EQ(FreeCount(), 1);
  }
  EXPECT_EQ(g_closed, 0);
}

TEST_F(ThreadSlots, AConnectionParkedByOneThreadServesAnotherWhenTheListHasNone) {
  Worker a;
  TestConn* ann = ParkOn(a, "ann");
  EXPECT_EQ(cache->TakeLocal(key, GXCacheLogin("ann", "pw")), nullptr);  // not this thread's
  EXPECT_EQ(Take("bob"), nullptr);
  EXPECT_EQ(Take("ann"), ann);
  EXPECT_EQ(ann->ref, 1u);
  a.Run([&] { EXPECT_EQ(Take("ann"), nullptr); });  // claimed: never handed out twice
  GiveBack(ann);  // now this thread's
  EXPECT_EQ(cache->TakeLocal(key, GXCacheLogin("ann", "pw")), ann);
  GiveBack(ann);
  EXPECT_EQ(FreeCount(), 1);
  EXPECT_EQ(g_closed, 0);
}

TEST_F(ThreadSlots, TheCleanerClosesAParkedConnectionOnlyAfterItsTimeOut) {
  Worker a;
  TestConn* ann = ParkOn(a, "ann");
  module.clock.Advance(std::chrono::seconds(120));
  cache->Clean();
  EXPECT_EQ(g_closed, 0);
  a.Run([&] {
    EXPECT_EQ(Take("ann"), ann);  // still parked in the thread's slot
    GiveBack(ann);                // released again at 120 s
  });
  module.clock.Advance(std::chrono::seconds(120));
  cache->Clean();
  EXPECT_EQ(g_closed, 0);
  module.clock.Advance(std::chrono::seconds(1));
  cache->Clean();
  EXPECT_EQ(g_closed, 1);
  EXPECT_EQ(cache->Count(), 0u);  // the item went with it
  a.Run([&] { EXPECT_EQ(cache->TakeLocal(key, GXCacheLogin("ann", "pw")), nullptr); });
}

TEST_F(ThreadSlots, CacheMaxConnAndStealingSeeConnectionsParkedInOtherThreads) {
  module.maxConn = 3;
  Worker threads[3];
  TestConn* conns[3] = {};
  const char* users[3] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    conns[i] = ParkOn(threads[i], users[i]);
    module.clock.Advance(std::chrono::seconds(1));
  }
  {
    auto hold = cache->Hold();
    EXPECT_TRUE(item->CheckMaxConn());
    EXPECT_EQ(item->FreeCount(), 3);
    EXPECT_EQ(item->GetFreeEntry(GXCacheLogin("d", "pw"), true), nullptr);  // closes the oldest: a's
    EXPECT_FALSE(item->CheckMaxConn());
  }
  EXPECT_EQ(g_closed, 1);
  threads[0].Run([&] { EXPECT_EQ(Take("a"), nullptr); });
  threads[1].Run([&] {
    EXPECT_EQ(Take("b"), conns[1]);
    GiveBack(conns[1]);
  });
  EXPECT_EQ(FreeCount(), 2);
}

struct ThreadEndCase {
  const char* name;
  bool inUse;  // the thread ends while its connection is out
};

TEST_F(ThreadSlots, AThreadThatEndsGivesItsConnectionAndItsRoomBack) {
  const ThreadEndCase cases[] = {{"parked", false}, {"in use", true}};
  for (const ThreadEndCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_closed = 0;
    Item* one = Create(c.name, 1);  // room for one free entry
    TestConn* ann = nullptr;
    {
      Worker a;
      ann = ParkOn(a, "ann", one);
      if (c.inUse) a.Run([&] { EXPECT_EQ(cache->TakeLocal(one->CacheKey(), GXCacheLogin("ann", "pw")), ann); });
    }
    if (c.inUse) {
      EXPECT_EQ(FreeCount(one), 0);
      GiveBack(ann);  // kept: the ended reservation left its room
    }
    EXPECT_EQ(FreeCount(one), 1);
    EXPECT_EQ(g_closed, 0);
    EXPECT_EQ(Take("ann", one), ann);
    GiveBack(ann);
  }
}

struct WaiterCase {
  const char* name;
  bool inUse;  // the thread's connection is out when the request queues
};

TEST_F(ThreadSlots, AWaiterGetsTheConnectionAThreadWouldHaveKept) {
  const WaiterCase cases[] = {{"parked when the request queues", false}, {"given back after", true}};
  for (const WaiterCase& c : cases) {
    SCOPED_TRACE(c.name);
    Item* in = Create(c.name);
    Worker a;
    TestConn* ann = ParkOn(a, "ann", in);
    if (c.inUse) a.Run([&] { EXPECT_EQ(cache->TakeLocal(in->CacheKey(), GXCacheLogin("ann", "pw")), ann); });
    GXPtr<TestEvent> e = GXPtr<TestEvent>::Adopt(new TestEvent);
    tagGXCacheWaitEl* w;
    {
      auto hold = cache->Hold();
      w = in->EnqueueConnRequest(e.get(), false, "ann", "pw");
    }
    if (c.inUse) {
      EXPECT_EQ(e->sets, 0);
      a.Run([&] { GiveBack(ann); });
    }
    EXPECT_EQ(e->sets, 1);
    auto hold = cache->Hold();
    EXPECT_EQ(in->DequeueConnRequest(w), ann);
    EXPECT_EQ(ann->ref, 1u);
    EXPECT_EQ(in->FreeCount(), 0);
    hold.Unlock();
    GiveBack(ann);
  }
}

TEST_F(ThreadSlots, AConnectionGivenBackByAnotherThreadEndsTheReservationItWasOutOn) {
  TestConn* ann = nullptr;
  {
    Worker a;
    ann = ParkOn(a, "ann");
    a.Run([&] { EXPECT_EQ(cache->TakeLocal(key, GXCacheLogin("ann", "pw")), ann); });
    GiveBack(ann);  // this thread's now; a's reservation is over
    a.Run([&] { EXPECT_EQ(cache->TakeLocal(key, GXCacheLogin("ann", "pw")), nullptr); });
    module.clock.Advance(std::chrono::seconds(121));
    cache->Clean();  // closes it, and the item goes
    EXPECT_EQ(g_closed, 1);
    EXPECT_EQ(cache->Count(), 0u);
  }  // a ends: nothing of the item is left for it to touch
  item = Create(key);
  TestConn* bob = Open("bob");
  GiveBack(bob);
  EXPECT_EQ(FreeCount(), 1);
}

// A connection a thread gives back when it ends, from a thread-local
// object of its own.
struct GiveBackAtThreadEnd {
  std::function<void(TestConn*)> giveBack;
  TestConn* conn = nullptr;
  ~GiveBackAtThreadEnd() {
    if (conn) giveBack(conn);
  }
};
thread_local GiveBackAtThreadEnd holder;

TEST_F(ThreadSlots, AConnectionGivenBackAfterItsThreadsSlotsWentGoesTheLockedWay) {
  TestConn* ann = nullptr;
  {
    Worker a;
    a.Run([&] {
      holder.giveBack = [this](TestConn* c) { GiveBack(c); };  // made before the thread's slots: gone after them
      ann = ParkOnThisThread("ann");
      EXPECT_EQ(cache->TakeLocal(key, GXCacheLogin("ann", "pw")), ann);
      holder.conn = ann;
    });
  }
  EXPECT_EQ(FreeCount(), 1);
  EXPECT_EQ(Take("ann"), ann);
  GiveBack(ann);
  EXPECT_EQ(g_closed, 0);
}

TEST_F(ThreadSlots, TheFreeLimitCountsParkedConnections) {
  Item* two = Create("two", 2);
  Worker a, b;
  ParkOn(a, "a", two);
  TestConn* bs = ParkOn(b, "b", two);
  GiveBack(Open("c", two));  // two free already: closed
  EXPECT_EQ(g_closed, 1);
  EXPECT_EQ(FreeCount(two), 2);

  // A reservation whose connection is out gives its room to a release.
  b.Run([&] { EXPECT_EQ(Take("b", two), bs); });
  GiveBack(Open("d", two));
  EXPECT_EQ(g_closed, 1);
  b.Run([&] { GiveBack(bs); });  // the room is taken now
  EXPECT_EQ(g_closed, 2);
  EXPECT_EQ(FreeCount(two), 2);
}

TEST_F(ThreadSlots, NewThresholdsAndClearingReachParkedConnections) {
  Worker a;
  ParkOn(a, "ann");
  {
    auto hold = cache->Hold();
    item->SetThreshold("cache_users_per_db", 0);
  }
  EXPECT_EQ(g_closed, 1);
  a.Run([&] {
    EXPECT_EQ(cache->TakeLocal(key, GXCacheLogin("ann", "pw")), nullptr);
    GiveBack(Open("ann"));  // kept, but never handed out again
    EXPECT_EQ(Take("ann"), nullptr);
  });

  Item* other = Create("other");
  ParkOn(a, "ann", other);
  cache->Clear();  // the module goes
  EXPECT_EQ(g_closed, 3);
  cache.reset();   // and the thread ends after the cache
}

// Many threads take and give back connections of a few users while the
// cleaner runs and the clock moves: a connection is never in two hands, and
// every one opened is closed once.
TEST_F(ThreadSlots, ConnectionsMovingBetweenThreadsAreNeverSharedOrLost) {
  module.maxConn = 6;
  module.timeout = 2;
  std::atomic<int> opened = 0;
  std::atomic<bool> shared = false;
  std::atomic<bool> stop = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      std::minstd_rand random(t + 1);
      const char* users[] = {"a", "b", "c"};
      for (int round = 0; round < 4000; ++round) {
        const char* user = users[random() % 3];
        const GXCacheLogin login(user, "pw");
        TestConn* c = cache->TakeLocal(key, login);
        if (!c) {
          auto hold = cache->Hold();
          Item* in = cache->Find(key);  // the cleaner drops it when it is empty
          if (!in) in = cache->Create(key, 2, 4, 1, 0);
          c = in->GetFreeEntry(login, false);
          // At the limit: steal room for a later round (or meet a connection
          // a thread parked since the first look).
          if (!c && in->CheckMaxConn() && !(c = in->GetFreeEntry(login, true))) continue;
          if (!c) {
            c = Add(*in, user);
            ++opened;
          }
        }
        if (c->ref != 1 || c->entry.user != user) shared = true;
        if (c->inUse.exchange(true)) shared = true;
        c->inUse = false;
        GiveBack(c);
      }
    });
  }
  std::thread cleaner([&] {
    while (!stop) {
      module.clock.Advance(std::chrono::seconds(1));
      cache->Clean();
      std::this_thread::yield();
    }
  });
  for (std::thread& t : threads) t.join();
  stop = true;
  cleaner.join();
  EXPECT_FALSE(shared);
  {
    auto hold = cache->Hold();
    const Item* in = cache->Find(key);
    EXPECT_LE(in ? in->ConnectionCount() : 0u, 6u);
  }
  cache.reset();
  EXPECT_EQ(g_closed, opened.load());
}

}  // namespace
