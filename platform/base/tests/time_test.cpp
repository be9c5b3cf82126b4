// GXGetTimeNS counts nanoseconds and never goes back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "gx/value.h"

namespace {

TEST(TimeNS, AdvancesInNanoseconds) {
  uint64_t start = GXGetTimeNS();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  uint64_t later = GXGetTimeNS();
  EXPECT_GE(later - start, 5'000'000u);  // a clock in coarser units would fall short
  uint64_t previous = later;
  for (int i = 0; i < 1000; ++i) {
    uint64_t now = GXGetTimeNS();
    ASSERT_GE(now, previous);
    previous = now;
  }
}

}  // namespace
