// PendingTable: keys that share a slot live side by side (the later ones in
// the overflow map), whatever order they leave in.
#include "pending_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gx::conn {
namespace {

TEST(PendingTableTest, KeysSharingSlotsAreFoundAndTakenOutInAnyOrder) {
  struct Case {
    const char* name;
    std::vector<uint32_t> leaving;  // the order keys 1..20 are taken out in
  };
  std::vector<uint32_t> up, down, mixed;
  for (uint32_t k = 1; k <= 20; ++k) up.push_back(k);
  down.assign(up.rbegin(), up.rend());
  for (uint32_t k = 0; k < 20; ++k) mixed.push_back(k * 7 % 20 + 1);  // slot holders and overflow ones mixed
  for (const Case& c : {Case{"first in, first out", up}, Case{"last in, first out", down}, Case{"mixed", mixed}}) {
    SCOPED_TRACE(c.name);
    PendingTable<std::shared_ptr<std::string>, 8> table;
    for (uint32_t k = 1; k <= 20; ++k) table.Put(k, std::make_shared<std::string>("v" + std::to_string(k)));
    EXPECT_EQ(table.size(), 20u);
    EXPECT_EQ(table.SizeNow(), 20u);
    EXPECT_FALSE(table.Contains(21));
    EXPECT_FALSE(table.Contains(0));
    for (size_t i = 0; i < c.leaving.size(); ++i) {
      uint32_t key = c.leaving[i];
      std::shared_ptr<std::string>* found = table.Find(key);
      ASSERT_NE(found, nullptr) << key;
      EXPECT_EQ(**found, "v" + std::to_string(key));
      EXPECT_TRUE(table.Erase(key));
      EXPECT_FALSE(table.Erase(key));
      EXPECT_FALSE(table.Contains(key));
      for (size_t j = i + 1; j < c.leaving.size(); ++j) EXPECT_TRUE(table.Contains(c.leaving[j])) << c.leaving[j];
    }
    EXPECT_EQ(table.size(), 0u);
    // A slot freed is taken again by the next key of it.
    table.Put(9, std::make_shared<std::string>("again"));
    EXPECT_EQ(**table.Find(9), "again");
  }
}

TEST(PendingTableTest, EraseIfVisitsEveryEntryAndTakesOutThoseItAnswers) {
  PendingTable<std::shared_ptr<int>, 4> table;
  for (int k = 1; k <= 10; ++k) table.Put(static_cast<uint32_t>(k), std::make_shared<int>(k));
  std::vector<int> seen;
  table.EraseIf([&](const std::shared_ptr<int>& value) {
    seen.push_back(*value);
    return *value % 2 == 0;
  });
  EXPECT_EQ(seen.size(), 10u);
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(table.SizeNow(), 5u);
  for (uint32_t k = 1; k <= 10; ++k) EXPECT_EQ(table.Contains(k), k % 2 == 1) << k;
}

}  // namespace
}  // namespace gx::conn
