// The child-name list against a plain vector doing the same adds, removes
// and ordinal reads: order, duplicates, holes closed on the way.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dsync_children.h"

// Checks the child-name list by applying the same seeded random adds and removes to it and to a
// plain vector, then checks its growth on its own. Counts are compared after each step, and the
// full order at every 97th.
TEST(ChildNames, MatchAPlainListThroughAddsRemovesAndCompactions) {
  GXDSyncChildNames names;
  std::vector<std::string> model;
  std::mt19937 random(7);
  for (int step = 0; step < 20000; ++step) {
    const std::string name = "c" + std::to_string(random() % 500);
    const int op = static_cast<int>(random() % 10);
    if (op < 5) {
      // Operation 4 adds without the duplicate check, so one name can be present several times.
      const bool check = op < 4;
      const bool there = std::find(model.begin(), model.end(), name) != model.end();
      EXPECT_EQ(names.Add(name, check), !(check && there));
      if (!(check && there)) model.push_back(name);
    } else {
      names.Remove(name);
      // Only the first occurrence goes; later duplicates must keep their places.
      auto it = std::find(model.begin(), model.end(), name);
      if (it != model.end()) model.erase(it);
    }
    ASSERT_EQ(names.Count(), model.size()) << step;
    if (step % 97 == 0) {
      for (size_t i = 0; i < model.size(); ++i) ASSERT_EQ(names.At(i), model[i]) << step << " ordinal " << i;
    }
  }
}

TEST(ChildNames, CapacityStartsAtEightAndDoublesWithOnePlaceLeft) {
  GXDSyncChildNames names;
  EXPECT_EQ(names.Capacity(), 0u);
  for (int i = 0; i < 7; ++i) names.Add("n" + std::to_string(i), true);
  EXPECT_EQ(names.Capacity(), 8u);
  // The eighth name would still fit in 8 places, yet adding it doubles the capacity to 16.
  names.Add("n7", true);
  EXPECT_EQ(names.Capacity(), 16u);
  EXPECT_FALSE(names.Add("n3", true));
  EXPECT_EQ(names.Count(), 8u);
}
