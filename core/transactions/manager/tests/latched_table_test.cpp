// The latched hash table: keys of each kind, the latch modes, ordering of
// equal keys, walks, and 16 threads working on their own keys at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "latched_table.h"

namespace {

std::atomic<int> g_deleted{0};

class Elt : public BvHtElt {
 public:
  template <typename... A>
  explicit Elt(int tag, A&&... keyArgs) : tag(tag), key(std::forward<A>(keyArgs)...) {}
  ~Elt() override { ++g_deleted; }
  BvHtKey* getKey() override { return &key; }
  int tag;
  BvHtKey key;
};

TEST(LatchedTable, KeysHashAndCompareByKind) {
  BvHtKey number(1000003), text("", false), bytes("", 0, false);
  EXPECT_EQ(number.hash(), text.hash());  // equal hashes, different kinds
  EXPECT_FALSE(number.equals(&text));
  EXPECT_FALSE(text.equals(&bytes));
  BvHtKey a("abc", true), b("abc", false), c("abd", false);
  EXPECT_TRUE(a.equals(&b));
  EXPECT_FALSE(a.equals(&c));
  EXPECT_EQ(a.hash(), BvHtKey::hashStr("abc"));
  EXPECT_EQ(BvHtKey::hashStr("a"), 5 * 1000003 + 'a');
  const char high[] = {static_cast<char>(0xFF), 0};
  EXPECT_EQ(BvHtKey::hashStr(high), 5 * 1000003 - 1);  // characters are signed
  BvHtKey block("a\0b", 3, true), other("a\0c", 3, false), shorter("a\0b", 2, false);
  BvHtKey same("a\0b", 3, false);
  EXPECT_TRUE(block.equals(&same));
  EXPECT_FALSE(block.equals(&other));
  EXPECT_FALSE(block.equals(&shorter));
  EXPECT_EQ(block.hash(), BvHtKey::hashPtr("a\0b", 3));

  BvHashTable table(64);
  BvHtKey negative(-7);
  EXPECT_EQ(table.bucketOf(&negative), 57);
  BvHtKey min(INT32_MIN);
  EXPECT_GE(table.bucketOf(&min), 0);
  EXPECT_LT(table.bucketOf(&min), 64);
}

TEST(LatchedTable, ModesAndOrder) {
  g_deleted = 0;
  {
    BvHashTable table(64);
    table.insertElt(new Elt(1, 5), 3, nullptr);
    table.insertElt(new Elt(2, 5), 3, nullptr);  // an equal key: both kept
    table.insertElt(new Elt(3, -7), 3, nullptr);
    BvHtKey five(5), missing(69);  // 69 shares bucket 5
    auto* found = static_cast<Elt*>(table.lookupElt(&five, 3, nullptr));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->tag, 2);  // the one inserted last

    // Mode 1 hands the latch over, found or not; the caller unlocks it.
    BvLatch* latch = nullptr;
    EXPECT_EQ(table.lookupElt(&missing, 1, &latch), nullptr);
    ASSERT_NE(latch, nullptr);
    // Another thread waits for the latch: it sees the table after the removal.
    BvHtElt* seen = nullptr;
    std::thread other([&] { seen = table.lookupElt(&five, 3, nullptr); });
    BvHtElt* held = table.lookupElt(&five, 0, nullptr);  // under the held latch
    EXPECT_EQ(held, found);
    BvHtElt* removed = table.removeElt(held, 2, nullptr);  // ... and released at its end
    other.join();
    EXPECT_EQ(removed, found);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(static_cast<Elt*>(seen)->tag, 1);
    delete removed;
    EXPECT_EQ(static_cast<Elt*>(table.lookupElt(&five, 3, nullptr))->tag, 1);

    struct Count : BvHashTableOp {
      int seen = 0, stopAt = -1;
      int performOp(BvHtElt*) override { return ++seen == stopAt ? 0 : 1; }
    } count;
    EXPECT_EQ(table.applyOp(&count, 3, nullptr), 1);
    EXPECT_EQ(count.seen, 2);
    count.seen = 0;
    count.stopAt = 1;
    EXPECT_EQ(table.applyOp(&count, 3, nullptr), 0);
    EXPECT_EQ(count.seen, 1);
    table.clear(3, nullptr);
    count.seen = 0;
    count.stopAt = -1;
    EXPECT_EQ(table.applyOp(&count, 3, nullptr), 1);  // empty
    EXPECT_EQ(count.seen, 0);
    table.insertElt(new Elt(4, "left for the destructor", true), 3, nullptr);
  }
  EXPECT_EQ(g_deleted.load(), 4);  // the removed one, two cleared, one by the destructor

  BvList list;
  auto* first = new BvListElt;
  auto* second = new BvListElt;
  list.prepend(first);
  list.prepend(second);
  BvListElt stranger;
  EXPECT_EQ(list.locateElt(first), first);
  EXPECT_EQ(list.locateElt(&stranger), nullptr);
  EXPECT_TRUE(list.remove(first));
  EXPECT_FALSE(list.remove(first));
  delete first;
}

TEST(LatchedTable, SixteenThreadsOnTheirOwnKeys) {
  constexpr int kThreads = 16, kKeys = 100000 / kThreads;
  BvHashTable table(64);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kKeys; ++i) table.insertElt(new Elt(t, t * kKeys + i), 3, nullptr);
      for (int i = 0; i < kKeys; ++i) {
        BvHtKey key(t * kKeys + i);
        BvLatch* latch = nullptr;
        auto* e = static_cast<Elt*>(table.lookupElt(&key, 1, &latch));
        if (!e || e->tag != t) ++failures;
        latch->Unlock();
      }
      for (int i = 0; i < kKeys; ++i) {
        BvHtKey key(t * kKeys + i);
        BvHtElt* e = table.removeElt(&key, 3, nullptr);
        if (!e) ++failures;
        delete e;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  struct Any : BvHashTableOp {
    int performOp(BvHtElt*) override { return 0; }
  } any;
  EXPECT_EQ(table.applyOp(&any, 3, nullptr), 1);  // every key was removed
}

}  // namespace
