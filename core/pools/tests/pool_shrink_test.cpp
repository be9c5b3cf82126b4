// Shrinking (the default LowerPoolLevel) and the pool's cursor.
#include "pool_test_support.h"

using namespace pooltest;

namespace {

class PoolShrinkTest : public PoolTest {
 protected:
  // `count` objects of hint "a", returned one a second (the first returned
  // first), then `idle` more seconds pass.
  std::vector<int> Idle(IGXObjectPool* pool, int count, int idle) {
    std::vector<GXPtr<IGXPoolObject>> held;
    for (int i = 0; i < count; ++i) held.push_back(Reserve(pool, Want("a").get()));
    std::vector<int> ids;
    for (auto& o : held) {
      ids.push_back(IdOf(o.get()));
      pool->ReturnObject(o.get());
      Advance(1);
    }
    Advance(idle - 1);
    return ids;
  }
  void Lower(IGXObjectPool* pool) { Impl(pool)->Algorithm()->LowerPoolLevel(Impl(pool)); }
};

TEST_F(PoolShrinkTest, ShrinksTowardSteadySizeLeastRecentlyReturnedFirst) {
  IGXObjectPool* pool = MakePool(Settings(5, 1, 0, 3600));
  std::vector<int> ids = Idle(pool, 3, 6);
  Lower(pool);
  EXPECT_EQ(evaluation->Released(), (std::vector<int>{ids[0], ids[1]}));
  EXPECT_EQ(Total(pool), 1u);
  EXPECT_EQ(Logged(GXM_POOL_IDLE_SHRINK), 2u);
  EXPECT_EQ(IdOf(Reserve(pool, Want("a").get()).get()), ids[2]);
}

// An object idle for less than 5 seconds stays above SteadyPoolSize, unless
// it has been idle for longer than UnusedMaxLife; at SteadyPoolSize only
// UnusedMaxLife counts.
TEST_F(PoolShrinkTest, YoungObjectsStayUnlessPastTheirUnusedLife) {
  struct Case {
    unsigned steady, unusedLife;
    int idle;
    bool dropped;
    unsigned long message;
  } cases[] = {
      {0, 10, 3, false, 0},
      {0, 2, 3, true, GXM_POOL_IDLE_SHRINK},
      {1, 10, 8, false, 0},
      {1, 5, 8, true, GXM_POOL_IDLE_EXPIRED},
      {0, 10, 6, true, GXM_POOL_IDLE_SHRINK},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(n);
    evaluation = GXPtr<FakeEvaluation>::Adopt(new FakeEvaluation());
    IGXObjectPool* pool = MakePool(Settings(2, c.steady, 0, c.unusedLife), "P" + std::to_string(n++));
    Idle(pool, 1, c.idle);
    log->Clear();
    Lower(pool);
    EXPECT_EQ(Total(pool), c.dropped ? 0u : 1u);
    if (c.message) {
      EXPECT_EQ(Logged(c.message), 1u);
    }
  }
}

// The pass stops at the first object it keeps: a dirty object returned after
// it waits for the next pass.
TEST_F(PoolShrinkTest, DirtyObjectsGoFirstInLine) {
  IGXObjectPool* pool = MakePool(Settings(5, 5, 0, 3600));
  GXPtr<IGXPoolObject> o1 = Reserve(pool, Want("a").get()), o2 = Reserve(pool, Want("a").get()),
                       o3 = Reserve(pool, Want("a").get());
  pool->ReturnObject(o1.get());
  pool->ReturnObject(o2.get());
  pool->ReturnObject(o3.get());
  o1->SetPoolObjectDirty();
  o3->SetPoolObjectDirty();
  Lower(pool);
  EXPECT_EQ(evaluation->Released(), std::vector<int>{IdOf(o1.get())});
  EXPECT_EQ(Logged(GXM_POOL_IDLE_DIRTY), 1u);
  EXPECT_EQ(Total(pool), 2u);
}

TEST_F(PoolShrinkTest, CursorGivesElementsOnlyWithinTheHoldingItWasResetIn) {
  IGXObjectPool* pool = MakePool(Settings(3, 3, 0));
  GXPtr<IGXPoolObject> o1 = Reserve(pool, Want("a").get()), o2 = Reserve(pool, Want("a").get());
  pool->ReturnObject(o1.get());
  pool->ReturnObject(o2.get());
  PoolHash* hash = Impl(pool);
  auto walk = [&] {
    std::vector<int> seen;
    for (GXPtr<IGXPoolElement> e; hash->PoolNext(e.put()) == GX_OK && e;) {
      GXPtr<IGXPoolObject> object;
      e->ElemGetPoolObject(object.put());
      seen.push_back(IdOf(object.get()));
    }
    return seen;
  };
  const std::vector<int> lru{IdOf(o1.get()), IdOf(o2.get())}, mru{IdOf(o2.get()), IdOf(o1.get())};

  hash->PoolResetLRU();  // not holding the lock
  EXPECT_TRUE(walk().empty());

  hash->PoolLockPool();
  hash->PoolResetLRU();
  EXPECT_EQ(walk(), lru);
  hash->PoolResetMRU();
  EXPECT_EQ(walk(), mru);
  hash->PoolReset("a");
  EXPECT_EQ(walk(), lru);
  hash->PoolReset("unknown");
  EXPECT_TRUE(walk().empty());
  hash->PoolResetLRU();
  hash->PoolUnlockPool();
  EXPECT_TRUE(walk().empty());  // the holding ended

  // Another thread sees nothing of this thread's cursor.
  hash->PoolLockPool();
  hash->PoolResetLRU();
  std::vector<int> other;
  std::thread([&] { other = walk(); }).join();
  EXPECT_TRUE(other.empty());
  // An element taken out under the cursor moves it on.
  GXPtr<IGXPoolElement> first;
  hash->PoolNext(first.put());
  hash->PoolResetLRU();
  hash->PoolRemove(first.get());
  EXPECT_EQ(walk(), std::vector<int>{IdOf(o2.get())});
  hash->PoolUnlockPool();
}

// Hints leave the table with their last element, so that hints that come
// and go do not pile up.
TEST_F(PoolShrinkTest, HintsWithoutElementsGo) {
  IGXObjectPool* pool = MakePool(Settings(1, 0, 0, 0));
  for (int i = 0; i < 50; ++i) {
    GXPtr<IGXPoolObject> o = Reserve(pool, Want("user" + std::to_string(i), -1, true).get());
    ASSERT_TRUE(o) << i;
    pool->ReturnObject(o.get());
  }
  EXPECT_EQ(Impl(pool)->HintCount(), 1u);
  EXPECT_EQ(Total(pool), 1u);
  EXPECT_EQ(evaluation->Released().size(), 49u);
}

}  // namespace
