// GXIdTable: ids that share a slot (the older still there) live side by
// side, each id is in the table once, and threads adding and taking ids
// from one counter lose none.
#include "gx/id_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using Table = GXIdTable<std::string, 4>;  // ids 1, 5, 9 share a slot

std::string Found(const Table& table, uint64_t id) {
  std::string got = "(none)";
  table.Find(id, [&](const std::string& value) { got = value; });
  return got;
}

TEST(IdTableTest, IdsSharingASlotLiveSideBySideAndEachIsInOnce) {
  // Which of the ids sharing slot 1 is taken first: the one in the slot, or
  // one in the overflow map (the slot's id is then still in place).
  for (uint64_t takenFirst : {1u, 5u, 9u}) {
    SCOPED_TRACE("taken first: " + std::to_string(takenFirst));
    Table table;
    for (uint64_t id : {1u, 5u, 9u, 2u}) {
      std::string value = "v" + std::to_string(id);
      ASSERT_TRUE(table.Add(id, value));
    }
    std::string again = "again";
    EXPECT_FALSE(table.Add(1, again));
    EXPECT_FALSE(table.Add(9, again));
    EXPECT_EQ(again, "again");  // left as it was
    EXPECT_EQ(table.Size(), 4u);

    std::string out;
    EXPECT_FALSE(table.Take(takenFirst, &out, [](const std::string&) { return false; }));  // refused: stays
    EXPECT_TRUE(table.Take(takenFirst, &out));
    EXPECT_EQ(out, "v" + std::to_string(takenFirst));
    EXPECT_EQ(Found(table, takenFirst), "(none)");
    EXPECT_FALSE(table.Take(takenFirst, &out));
    for (uint64_t id : {1u, 5u, 9u, 2u})
      if (id != takenFirst) {
        EXPECT_EQ(Found(table, id), "v" + std::to_string(id));
      }
    // With the slot free, an id waiting in the overflow map is still there
    // once only; the taken one comes back.
    for (uint64_t id : {1u, 5u, 9u})
      if (id != takenFirst) {
        EXPECT_FALSE(table.Add(id, again)) << id;
      }
    std::string back = "back";
    EXPECT_TRUE(table.Add(takenFirst, back));
    EXPECT_EQ(Found(table, takenFirst), "back");

    std::vector<uint64_t> seen;
    table.Each([&](uint64_t id, const std::string&) { seen.push_back(id); });
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<uint64_t>{1, 2, 5, 9}));
    std::vector<std::string> all = table.TakeAll();
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(Found(table, 5), "(none)");
  }
}

TEST(IdTableTest, ThreadsAddingAndTakingIdsOfOneCounterLoseNone) {
  GXIdTable<uint64_t, 16> table;
  std::atomic<uint64_t> next{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      std::vector<uint64_t> kept;  // some live long, so later ids overflow
      for (int i = 0; i < 20000; ++i) {
        uint64_t id = next.fetch_add(1);
        uint64_t value = id * 3;
        if (!table.Add(id, value)) ++wrong;
        uint64_t got = 0;
        if (!table.Find(id, [&](uint64_t v) { got = v; }) || got != id * 3) ++wrong;
        if ((i + t) % 50 == 0) {
          kept.push_back(id);
          continue;
        }
        if (!table.Take(id, &got) || got != id * 3) ++wrong;
      }
      for (uint64_t id : kept) {
        uint64_t got = 0;
        if (!table.Take(id, &got) || got != id * 3) ++wrong;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(table.Size(), 0u);
}

}  // namespace
