// The expiry set against a plain list ordered the same way (earliest first,
// of equal expiries the latest placed first) through random placements,
// moves, removals and takes. Few distinct expiries, so that most moves land
// where the set's placement hint points and many do not.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "dsync_expiry.h"
#include "dsync_node.h"  // the entries hold node references

TEST(ExpirySet, MatchesAnOrderedListThroughMovesRemovalsAndTakes) {
  constexpr int kEntries = 64;
  GXDSyncExpiry set;
  std::vector<GXDSyncTimeoutEntry> entries(kEntries);
  struct Placed {
    int64_t expiry;
    uint64_t order;
    GXDSyncTimeoutEntry* entry;
  };
  std::vector<Placed> model;
  uint64_t order = 0;
  auto sortModel = [&] {
    std::sort(model.begin(), model.end(), [](const Placed& a, const Placed& b) {
      return a.expiry != b.expiry ? a.expiry < b.expiry : a.order > b.order;
    });
  };
  auto drop = [&](GXDSyncTimeoutEntry* e) {
    model.erase(std::find_if(model.begin(), model.end(), [&](const Placed& p) { return p.entry == e; }));
  };
  std::mt19937 random(11);
  int64_t now = 100;
  for (int step = 0; step < 20000; ++step) {
    GXDSyncTimeoutEntry* e = &entries[random() % kEntries];
    const int op = static_cast<int>(random() % 10);
    // Mostly "now plus a time-out" of two kinds, sometimes anywhere.
    const int64_t expiry = op == 0 ? now + static_cast<int64_t>(random() % 50) : now + (random() % 2 ? 30 : 60);
    if (op < 7) {
      if (e->placed) {
        set.Move(e, expiry);
        drop(e);
      } else {
        set.Place(e, expiry);
      }
      model.push_back({expiry, ++order, e});
    } else if (op < 9) {
      if (!e->placed) continue;
      set.Remove(e);
      drop(e);
    } else {
      now += random() % 3;
      sortModel();
      const int64_t due = now + 30;
      while (GXDSyncTimeoutEntry* taken = set.TakeDue(due)) {
        ASSERT_FALSE(model.empty()) << step;
        ASSERT_EQ(taken, model.front().entry) << step;
        model.erase(model.begin());
      }
      ASSERT_TRUE(model.empty() || model.front().expiry > due) << step;
    }
    ASSERT_EQ(set.Size(), model.size()) << step;
    if (step % 101 == 0) {
      sortModel();
      size_t i = 0;
      for (const GXDSyncExpiryKey& key : set.Entries()) {
        ASSERT_EQ(key.entry, model[i].entry) << step << " place " << i;
        ASSERT_EQ(key.expiry, model[i].expiry) << step;
        ++i;
      }
    }
  }
}
