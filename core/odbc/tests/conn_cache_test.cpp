// The connection cache kit on a small module and connections of its own: who
// gets a released connection, what is kept, stolen or closed, the limits,
// and the cleaner on a driven clock.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "gx/clock.h"
#include "gx/object.h"
#include "kit/conn_cache.h"

namespace {

// Runs the cache kit in a single thread, so nothing ever blocks: a wait is just a queued element,
// and being woken shows as a count on its event. The tests play the caller's part, adding
// connections in use, giving them back through RemoveEntry and ending waits with
// DequeueConnRequest. Outcomes are read from returned pointers, the logged message numbers and a
// global count of closed connections. Most tests use an item alone, which closes connections at
// once; the cleaner test goes through the cache table, where closing waits until the lock is given
// back.
struct TestConn;

struct TestModule {
  uint32_t maxConn = 0;
  uint32_t timeout = 120;
  GXManualClock clock;
  std::vector<uint32_t> messages;  // every message, debug ones included
  uint32_t CacheMaxConn(int32_t) const { return maxConn; }
  uint32_t CacheConnTimeOut(int32_t) const { return timeout; }
  // The division drops the fraction, so the cache sees whole seconds only.
  uint32_t CacheNowSeconds() const { return static_cast<uint32_t>(clock.WallMs() / 1000); }
  void CacheLog(int32_t, uint32_t id, uint32_t, bool, const GXCacheLogArg&) { messages.push_back(id); }
  // Only GXConnCacheCB::Execute asks for this; the cleaner test calls Clean on the cache itself.
  void CacheClean() {}
  size_t Logged(uint32_t id) const { return std::count(messages.begin(), messages.end(), id); }
};

// Global because CacheDestroy is static and the connection is gone once it returns.
int g_closed = 0;

// Starts with count 1, as AddEntry expects of a connection in use. RemoveEntry also wants the
// count still at 1, so nothing lowers it before the call; the item itself drops it to 0 when it
// keeps the connection.
struct TestConn {
  TestConn(const char* u, const char* p) {
    // Must be set before the connection is released: RemoveEntry compares this login with the
    // waiters' and copies its hash into the free list.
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
};

// Counts Set calls instead of waking a thread, so a test can tell which waiter was chosen and that
// it was woken once.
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
    // One user per data source, because 0 would make GetFreeEntry refuse every request. No
    // graveyard is passed, so g_closed is up to date as soon as a call returns.
    return std::make_unique<Item>(&module, "k", slots, freeLimit, 1, 0);
  }
  // A connection in use, stored in the item.
  TestConn* Add(Item& item, const char* user, const char* password = "pw") {
    auto* c = new TestConn(user, password);
    // The item now owns the connection and has written its slot into the entry. Tests release each
    // one before the item goes, since the item's destructor destroys only those with count 0.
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
  // Ann queues behind bob, so serving her first shows that a matching login outranks the place in
  // the queue.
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
  // Read before the dequeue, which frees the element.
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
  // The queue is now c, a, b, so ending a's wait has to join c to b.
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
    // SetUp runs once for the whole table, and the previous case's item closed its free entries
    // when it was destroyed.
    g_closed = 0;
    auto item = MakeItem(c.freeLimit);
    for (int i = 0; i < c.alreadyFree; ++i) {
      TestConn* f = Add(*item, "other");
      Release(*item, f);
    }
    TestConn* conn = Add(*item, "ann");
    // The limit is compared before this connection is counted: 1 < 2 keeps it, while 1 < 1 and 0 <
    // 0 close it.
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
  // Stealing only makes room: ann's entry is closed and null tells the caller to open its own.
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
  // The free limit of 16 still lets it stay, but with 0 users GetFreeEntry returns before it
  // searches or steals, so the closed count remains 2.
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
  // A value below the present size is ignored; the array never shrinks.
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
  // Only the doubling in AddEntry logs this, not the growth to 9 by threshold.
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
  // 0 means no limit, although three connections exist.
  EXPECT_FALSE(item->CheckMaxConn());
  GXPtr<TestEvent> e = GXPtr<TestEvent>::Adopt(new TestEvent);
  tagGXCacheWaitEl* w = item->EnqueueConnRequest(e.get(), false, "d", "pw");
  EXPECT_TRUE(item->CheckMaxConn());  // nobody overtakes a waiter
  // Ended before the releases below; otherwise b's connection would be closed to make room for d.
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
  // Released before carl queues, so it becomes a free entry instead of being closed for him.
  Release(*waited, other);
  GXPtr<TestEvent> e = GXPtr<TestEvent>::Adopt(new TestEvent);
  tagGXCacheWaitEl* w = waited->EnqueueConnRequest(e.get(), false, "carl", "pw");

  module.clock.Advance(std::chrono::seconds(120));
  cache.Clean();
  // An entry goes only when release time plus 120 is less than now, and here the two are equal.
  EXPECT_EQ(g_closed, 0);  // idle exactly CacheConnTimeOut: kept
  EXPECT_EQ(cache.Count(), 2u);

  module.clock.Advance(std::chrono::seconds(1));
  // Destroys the item that idle points to, so from here it may only be looked up by key.
  cache.Clean();
  EXPECT_EQ(g_closed, 1);  // 121 s: closed, and its item with it
  EXPECT_EQ(cache.Count(), 1u);
  EXPECT_EQ(module.Logged(GXCACHE_ITEM_DROPPED), 1u);
  {
    // Count and Clean take this same non-recursive mutex, so they must not be called inside this
    // block.
    auto hold = cache.Hold();
    EXPECT_EQ(cache.Find("w"), waited);  // an item with a waiter is never cleaned
    EXPECT_EQ(cache.Find("k"), nullptr);
  }
  waited->DequeueConnRequest(w);
}

TEST_F(ConnCache, KeysOfNamesWithSlashesDoNotMeet) {
  // The length in front separates them: 3:a/b/c against 1:a/b/c.
  EXPECT_NE(GXConnCacheKey("a/b", "c"), GXConnCacheKey("a", "b/c"));
  EXPECT_EQ(GXConnCacheKey("a", "b"), GXConnCacheKey("a", "b"));
}

}  // namespace
