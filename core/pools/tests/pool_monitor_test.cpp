// The monitor: its cycles, its status line, the settings read again, and
// its end (a drained released pool, the manager's last Uninit).
#include "pool_monitor.h"
#include "pool_test_support.h"

using namespace pooltest;

namespace {

class PoolMonitorTest : public PoolTest {
 protected:
  // Moves the clock by `seconds` once the monitor waits, and waits until
  // `done` holds.
  void Cycle(int seconds, const std::function<bool()>& done) {
    Step(seconds);
    ASSERT_TRUE(Eventually(done));
  }
};

TEST_F(PoolMonitorTest, DebugLevelOneLogsAStatusLineEachCycleAndNoTrace) {
  IGXObjectPool* pool = MakePool(Settings(3, 1, 0, 3600, 1, 30));
  GXPtr<IGXPoolObject> held = Reserve(pool, Want("a").get());
  GXPtr<IGXPoolObject> back = Reserve(pool, Want("a").get());
  pool->ReturnObject(back.get());
  Cycle(30, [&] { return Logged(GXM_POOL_STATUS) == 1; });
  EXPECT_NE(log->RecordsOf(GXM_POOL_STATUS)[0].text.find("P: 1 reserved, 1 unreserved, 2 in all"), std::string::npos)
      << log->RecordsOf(GXM_POOL_STATUS)[0].text;
  Cycle(30, [&] { return Logged(GXM_POOL_STATUS) == 2; });
  for (unsigned long id : {GXM_POOL_CREATED, GXM_POOL_RESERVED, GXM_POOL_RETURNED, GXM_POOL_IDLE_SHRINK})
    EXPECT_EQ(Logged(id), 0u) << std::hex << id;
  EXPECT_EQ(Total(pool), 1u);  // the idle one went toward SteadyPoolSize
}

TEST_F(PoolMonitorTest, SettingsAreReadAgainAfterThirtySeconds) {
  IGXObjectPool* pool = MakePool(Settings(2, 1, 0, 3600, 1, 30));
  WriteConf(PoolSection("P", Settings(7, 1, 0, 3600, 1, 30)));
  Cycle(30, [&] { return Logged(GXM_POOL_STATUS) == 1; });
  unsigned long max = 0;
  Impl(pool)->PoolGetMaxSize(&max);
  EXPECT_EQ(max, 2u);  // not more than 30 seconds yet
  Cycle(30, [&] { return Logged(GXM_POOL_STATUS) == 2; });
  Impl(pool)->PoolGetMaxSize(&max);
  EXPECT_EQ(max, 7u);
}

// A released pool takes its objects back and drains: UnusedMaxLife stays 1
// whatever the settings read again say, and its monitor ends after five
// empty checks 10 seconds apart.
TEST_F(PoolMonitorTest, ReleasedPoolDrainsAndItsMonitorEnds) {
  IGXObjectPool* pool = MakePool(Settings(3, 3, 0, 3600, 1, 30));
  GXPtr<IGXPoolObject> a = Reserve(pool, Want("a").get()), b = Reserve(pool, Want("a").get());
  ASSERT_EQ(manager->ReleaseObjectPool("P"), GX_OK);
  EXPECT_EQ(pool->ReturnObject(a.get()), GX_OK);
  Cycle(31, [&] { return evaluation->Released().size() == 1; });  // the idle one, older than 1 s
  Cycle(30, [&] { return Logged(GXM_POOL_STATUS) == 2; });          // read again; b holds the pool
  unsigned long life = 0;
  Impl(pool)->PoolGetUnusedObjectLife(&life);
  EXPECT_EQ(life, 1u);

  EXPECT_EQ(pool->ReturnObject(b.get()), GX_OK);
  Cycle(30, [&] { return evaluation->Released().size() == 2; });
  EXPECT_EQ(Total(pool), 0u);
  // The next cycle finds it empty: four more gaps of 10 seconds, then it ends.
  Step(30);
  for (int gap = 0; gap < 4; ++gap) {
    EXPECT_EQ(Logged(GXM_POOL_MONITOR_ENDS), 0u) << gap;
    Step(10);
  }
  EXPECT_TRUE(Eventually([&] { return Logged(GXM_POOL_MONITOR_ENDS) == 1; }));
  EXPECT_TRUE(Eventually([&] { return pool_monitors::Running(manager.get()) == 0; }));
  pools.clear();  // the last reference
  EXPECT_EQ(Logged(GXM_POOL_DESTROYED), 1u);
}

TEST_F(PoolMonitorTest, LastUninitStopsEveryMonitor) {
  WriteConf(PoolSection("A", Settings(2, 1, 0)) + PoolSection("B", Settings(2, 1, 0)) +
            PoolSection("C", Settings(2, 1, 0)));
  Start();
  GXPtr<IGXObjectPool> held;
  for (const char* name : {"A", "B", "C"}) {
    GXPtr<IGXObjectPool> pool;
    ASSERT_EQ(manager->CreateObjectPool(name, nullptr, evaluation.get(), nullptr, pool.put()), GX_OK);
    if (!held) held = pool;
  }
  GXPtr<IGXPoolObject> lent = Reserve(held.get(), Want("a").get());
  EXPECT_EQ(pool_monitors::Running(manager.get()), 3u);
  manager->Init(context.get());
  manager->Uninit(context.get());  // not the last
  EXPECT_EQ(pool_monitors::Running(manager.get()), 3u);
  manager->Uninit(context.get());
  EXPECT_EQ(pool_monitors::Running(manager.get()), 0u);
  EXPECT_EQ(Logged(GXM_POOL_MONITOR_ENDS), 3u);
  // A pool still held takes its object back after the manager has ended.
  EXPECT_EQ(held->ReturnObject(lent.get()), GX_OK);
  held.reset();
  EXPECT_EQ(evaluation->Released().size(), 1u);
  manager.reset();
}

}  // namespace
