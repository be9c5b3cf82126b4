// Named locks: one lock under a name however it is reached, names that
// exist already, removal, and many threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lock_manager.h"

namespace {

using namespace std::chrono_literals;

TEST(LockManager, ANameGivesOneLockUntilItIsRemoved) {
  auto manager = GXPtr<GXLockManager>::Adopt(new GXLockManager());
  GXPtr<IGXLock> made, found, again;
  ASSERT_EQ(manager->CreateLock(const_cast<char*>("orders"), made.put()), GX_OK);
  ASSERT_EQ(manager->GetLock(const_cast<char*>("orders"), found.put()), GX_OK);
  EXPECT_EQ(manager->CreateLock(const_cast<char*>("orders"), again.put()), GXE_NOTAVAILABLE);
  EXPECT_FALSE(again);

  // Held through one reference, it blocks a thread that locks the other.
  ASSERT_EQ(made->Lock(GXLOCK_EXCL, nullptr, 0), GX_OK);
  std::atomic<bool> got{false};
  std::thread other([&] {
    found->Lock(GXLOCK_EXCL, nullptr, 0);
    got = true;
    found->Unlock(GXLOCK_EXCL, nullptr, 0);
  });
  std::this_thread::sleep_for(100ms);
  EXPECT_FALSE(got);
  made->Unlock(GXLOCK_EXCL, nullptr, 0);
  other.join();
  EXPECT_TRUE(got);
  EXPECT_EQ(made->Unlock(GXLOCK_EXCL, nullptr, 0), GXE_NOTAVAILABLE) << "nobody holds it";

  // Removed, the name makes a new, independent lock; the old one still works.
  EXPECT_EQ(manager->RemoveLock(const_cast<char*>("orders")), GX_OK);
  EXPECT_EQ(manager->RemoveLock(const_cast<char*>("orders")), GXE_NOTAVAILABLE);
  GXPtr<IGXLock> none, fresh;
  EXPECT_EQ(manager->GetLock(const_cast<char*>("orders"), none.put()), GXE_NOTAVAILABLE);
  ASSERT_EQ(manager->CreateLock(const_cast<char*>("orders"), fresh.put()), GX_OK);
  ASSERT_EQ(made->Lock(GXLOCK_EXCL, nullptr, 0), GX_OK);
  EXPECT_EQ(fresh->Lock(GXLOCK_EXCL, nullptr, 0), GX_OK) << "not the old one";
  fresh->Unlock(GXLOCK_EXCL, nullptr, 0);
  made->Unlock(GXLOCK_EXCL, nullptr, 0);
}

TEST(LockManager, SixteenThreadsCreateGetAndRemoveAtOnce) {
  auto manager = GXPtr<GXLockManager>::Adopt(new GXLockManager());
  std::vector<std::thread> threads;
  std::atomic<int> held{0}, most{0};
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 300; ++i) {
        std::string name = "lock" + std::to_string((t + i) % 5);
        GXPtr<IGXLock> lock;
        if (manager->CreateLock(name.data(), lock.put()) != GX_OK) manager->GetLock(name.data(), lock.put());
        if (lock && name == "lock0") {
          lock->Lock(GXLOCK_EXCL, nullptr, 0);
          most = std::max(most.load(), ++held);
          --held;
          lock->Unlock(GXLOCK_EXCL, nullptr, 0);
        }
        if (i % 7 == 0) manager->RemoveLock(name.data());
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_GE(most.load(), 1);
}

}  // namespace
