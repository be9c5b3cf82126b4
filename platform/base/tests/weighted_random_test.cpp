// GXGenWeightedRandom: positions 1..n drawn with weights n..1, and the seam
// tests steer it with.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gx/weighted_random.h"

namespace {

TEST(WeightedRandomTest, PositionsFollowTheirWeights) {
  EXPECT_EQ(GXGenWeightedRandom(0), 1u);
  EXPECT_EQ(GXGenWeightedRandom(1), 1u);
  for (uint32_t n : {2u, 4u, 64u}) {
    SCOPED_TRACE(n);
    std::vector<uint64_t> seen(n + 1);
    const double per = n < 64 ? 20000.0 : 2000.0;  // draws per unit of weight
    const uint64_t draws = static_cast<uint64_t>(per * n * (n + 1) / 2);
    for (uint64_t i = 0; i < draws; ++i) {
      const uint32_t k = GXGenWeightedRandom(n);
      ASSERT_GE(k, 1u);
      ASSERT_LE(k, n);
      ++seen[k];
    }
    for (uint32_t k = 1; k <= n; ++k) {
      const double expected = per * (n - k + 1);
      EXPECT_NEAR(static_cast<double>(seen[k]), expected, 6 * std::sqrt(expected)) << "position " << k;
    }
  }
  // Large n stay in range (the square root is corrected).
  for (uint32_t n : {1000000u, 0xFFFFFFFFu})
    for (int i = 0; i < 1000; ++i) ASSERT_LE(GXGenWeightedRandom(n), n);
}

TEST(WeightedRandomTest, TheSeamStandsInAndOutOfRangeAnswersBecomeTheFirst) {
  GXSetWeightedRandomForTests([](uint32_t n) { return n; });
  EXPECT_EQ(GXGenWeightedRandom(5), 5u);
  EXPECT_EQ(GXGenWeightedRandom(1), 1u) << "n of 1 needs no draw";
  GXSetWeightedRandomForTests([](uint32_t n) { return n + 1; });
  EXPECT_EQ(GXGenWeightedRandom(5), 1u);
  GXSetWeightedRandomForTests(nullptr);
  bool varied = false;
  for (int i = 0; i < 100 && !varied; ++i) varied = GXGenWeightedRandom(5) != GXGenWeightedRandom(5);
  EXPECT_TRUE(varied);
}

}  // namespace
