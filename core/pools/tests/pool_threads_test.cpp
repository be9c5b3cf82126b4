// Many threads reserving and returning at once (run it under the thread
// sanitizer too: scripts/test tsan). No clock moves: every requester that
// waits must be woken by a return.
#include "pool_test_support.h"

using namespace pooltest;

namespace {

class PoolThreadsTest : public PoolTest {};

TEST_F(PoolThreadsTest, SixteenThreadsReserveAndReturn) {
  constexpr int kThreads = 16, kRounds = 300;
  IGXObjectPool* pool = MakePool(Settings(4, 2, 3600, 3600, 0));
  std::atomic<int> failures{0}, done{0};
  std::atomic<int> inUse{0}, mostInUse{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      GXPtr<Requestor> r = Want(t % 2 ? "a" : "b", -1, t % 4 == 0);
      for (int i = 0; i < kRounds; ++i) {
        GXPtr<IGXPoolObject> object = Reserve(pool, r.get());
        if (!object) {
          ++failures;
          continue;
        }
        int now = ++inUse;
        for (int seen = mostInUse; now > seen && !mostInUse.compare_exchange_weak(seen, now);) {
        }
        if (i % 50 == 7) object->SetPoolObjectDirty();
        --inUse;
        if (pool->ReturnObject(object.get()) != GX_OK) ++failures;
      }
      ++done;
    });
  }
  const bool finished = Eventually([&] { return done == kThreads; }) ||
                        Eventually([&] { return done == kThreads; }) || Eventually([&] { return done == kThreads; });
  if (!finished) Advance(7200);  // a requester nobody woke: let it go, and fail
  for (auto& thread : threads) thread.join();
  EXPECT_TRUE(finished);
  EXPECT_EQ(failures, 0);
  EXPECT_LE(mostInUse, 4);
  EXPECT_EQ(Reserved(pool), 0u);
  EXPECT_LE(Total(pool), 4u);
  EXPECT_EQ(Impl(pool)->Queue().Count(), 0u);
}

}  // namespace
