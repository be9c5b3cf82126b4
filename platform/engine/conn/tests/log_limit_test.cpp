// The limit on records a peer can cause: a burst per interval, then
// silence, then a record that tells how many were held back.
#include <gtest/gtest.h>

#include "gx/log_limit.h"

namespace {

TEST(LogLimitTest, ABurstPerIntervalThenTheCountOfThoseHeldBack) {
  GXLogLimit limit(std::chrono::seconds(60), 3);
  const auto start = GXLogLimit::Clock::time_point{} + std::chrono::hours(1);
  struct Step {
    int atSeconds;
    bool written;
    unsigned long held;  // when written
  } steps[] = {
      {0, true, 0}, {1, true, 0}, {2, true, 0},  // the burst
      {3, false, 0}, {30, false, 0}, {59, false, 0},
      {60, true, 3},  // a new interval: the three held back are told
      {61, true, 0}, {62, true, 0}, {63, false, 0},
      {200, true, 1},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.atSeconds);
    unsigned long held = 99;
    EXPECT_EQ(limit.Allow(&held, start + std::chrono::seconds(s.atSeconds)), s.written);
    if (s.written) {
      EXPECT_EQ(held, s.held);
    }
  }
}

}  // namespace
