// Objects whose memory a thread keeps for the next one: each is made afresh
// on the kept block, the list per thread stays within its bound, and blocks
// dropped on another thread join that thread's list.
#include "gx/recycled.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#if GX_RECYCLED_KEEPS
namespace {

class Kept final : public GXRecycled<Kept, 4> {
 public:
  explicit Kept(int n) : number(n) {}
  int number;
  std::string text = "fresh";  // a member the previous object changed
  std::vector<int> values;
};

TEST(RecycledTest, AFreedBlockServesTheNextObjectMadeAfresh) {
  auto* first = new Kept(1);
  first->text = "changed by the first request";
  first->values.assign(100, 7);
  void* const at = first;
  delete first;
  EXPECT_EQ(Kept::KeptOnThisThread(), 1u);

  auto* second = new (std::nothrow) Kept(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(static_cast<void*>(second), at) << "the kept block was not used again";
  EXPECT_EQ(second->number, 2);
  EXPECT_EQ(second->text, "fresh") << "the first object's state reached the second";
  EXPECT_TRUE(second->values.empty());
  EXPECT_EQ(Kept::KeptOnThisThread(), 0u);
  delete second;
}

TEST(RecycledTest, AThreadKeepsNoMoreThanItsBoundAndEachBlockOnce) {
  std::vector<Kept*> made;
  for (int i = 0; i < 10; ++i) made.push_back(new Kept(i));
  for (Kept* k : made) delete k;
  EXPECT_EQ(Kept::KeptOnThisThread(), 4u) << "freed beyond the bound, blocks go back";

  // Blocks handed out again are all different: none is in the list twice.
  std::set<Kept*> again;
  for (int i = 0; i < 6; ++i) again.insert(new Kept(i));
  EXPECT_EQ(again.size(), 6u);
  EXPECT_EQ(Kept::KeptOnThisThread(), 0u);
  for (Kept* k : again) delete k;
}

TEST(RecycledTest, ABlockFreedOnAnotherThreadJoinsThatThreadsList) {
  std::vector<Kept*> made{new Kept(1), new Kept(2)};
  size_t keptThere = 0, keptAtItsEnd = 0;
  std::thread([&] {
    for (Kept* k : made) delete k;
    keptThere = Kept::KeptOnThisThread();
    Kept* reused = new Kept(3);
    keptAtItsEnd = Kept::KeptOnThisThread();
    delete reused;
  }).join();
  EXPECT_EQ(keptThere, 2u);
  EXPECT_EQ(keptAtItsEnd, 1u);
}

}  // namespace
#endif
