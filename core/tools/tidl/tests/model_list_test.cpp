// The model's lists: ownership, positions, detaching, the insertion sort,
// deep copies (null entries, one context per element, a failing clone) and
// the string list.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "model/list.h"

namespace {

using tidl::C_List;
using tidl::DeepContext;
using tidl::GXString;
using tidl::GXStringList;

// An element that counts the live instances and can fail its copy.
struct Elem : tidl::C_YaccToken {
  explicit Elem(int id, int key = 0) : id(id), key(key) { ++alive; }
  Elem(const Elem& other, DeepContext& context) : C_YaccToken(other), id(other.id), key(other.key) {
    if (id == failingId) throw std::runtime_error("clone failed");
    seenMethod.push_back(context.method != nullptr);
    context.method = reinterpret_cast<tidl::C_Method*>(this);  // what one clone records stays its own
    ++alive;
  }
  ~Elem() override { --alive; }
  virtual std::unique_ptr<Elem> DeepClone(DeepContext& context) { return std::make_unique<Elem>(*this, context); }

  int id;
  int key;
  static inline int alive = 0;
  static inline int failingId = -1;
  static inline std::vector<bool> seenMethod;
};

std::vector<int> Ids(const C_List<Elem>& list) {
  std::vector<int> ids;
  for (Elem* e : list) ids.push_back(e ? e->id : -1);
  return ids;
}

class ModelList : public ::testing::Test {
 protected:
  void SetUp() override {
    Elem::alive = 0;
    Elem::failingId = -1;
    Elem::seenMethod.clear();
  }
};

TEST_F(ModelList, OwnershipDecidesWhoDeletesAndPositionsAreBounded) {
  struct Case {
    char owns;
    int aliveAfter;
  };
  for (Case c : {Case{1, 0}, Case{0, 100}}) {
    std::vector<std::unique_ptr<Elem>> keep;
    {
      C_List<Elem> list(c.owns, 32);
      for (int i = 0; i < 100; ++i) {  // well past one block of 32
        auto e = std::make_unique<Elem>(i);
        list.Append(e.get());
        if (c.owns) e.release(); else keep.push_back(std::move(e));
      }
      ASSERT_EQ(list.Count(), 100);
      EXPECT_EQ(list.GetNode(0)->id, 0);
      EXPECT_EQ(list.GetNode(32)->id, 32);
      EXPECT_EQ(list.GetNode(7)->id, 7);
      EXPECT_EQ(list.GetNode(5)->id, 5);  // backwards after forwards
      EXPECT_EQ(list.GetNode(99)->id, 99);
      EXPECT_EQ(list.GetNode(100), nullptr);
      EXPECT_EQ(list.GetNode(-1), nullptr);
      list.Append(static_cast<Elem*>(nullptr));
      list.Append(new Elem(-5, 0), 0);  // in front
      if (!c.owns) keep.emplace_back(list.GetNode(0));
      EXPECT_EQ(list.GetNode(0)->id, -5);
      EXPECT_EQ(list.GetNode(101), nullptr);  // the stored null
    }
    EXPECT_EQ(Elem::alive, c.aliveAfter + (c.owns ? 0 : 1)) << "owns " << int(c.owns);
    keep.clear();
  }
  C_List<Elem> empty;
  EXPECT_EQ(empty.GetNode(0), nullptr);
  empty.RemoveAll();
}

TEST_F(ModelList, DetachAndRemoveTakeOutOneEntry) {
  C_List<Elem> list;
  Elem* a = new Elem(1);
  Elem* b = new Elem(2);
  Elem* c = new Elem(3);
  for (Elem* e : {a, b, c}) list.Append(e);
  std::unique_ptr<Elem> detached(list.Detach(c));  // the last one, not deleted
  EXPECT_EQ(detached.get(), c);
  EXPECT_EQ(Elem::alive, 3);
  list.Append(new Elem(4));
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 4}));
  Elem stranger(9);
  EXPECT_EQ(list.Detach(&stranger), nullptr);
  EXPECT_FALSE(list.Remove(&stranger));
  EXPECT_TRUE(list.Remove(a));  // owning: deleted
  EXPECT_EQ(Ids(list), (std::vector<int>{2, 4}));
  EXPECT_EQ(Elem::alive, 4);  // b, 4, the detached c and the stranger
}

TEST_F(ModelList, SortMovesEachEntryBeforeTheFirstItMustPrecede) {
  auto byKey = [](Elem* x, Elem* y) { return x->key < y->key; };
  struct Case {
    std::vector<int> keys;
    std::vector<int> order;  // ids after the sort
  };
  const Case cases[] = {
      {{}, {}},
      {{5}, {0}},
      {{2, 3, 1}, {2, 0, 1}},        // the last belongs in front
      {{1, 2, 1, 2, 0}, {4, 0, 2, 1, 3}},  // equal keys keep their order
      {{3, 2, 1, 0}, {3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    C_List<Elem> list;
    for (size_t i = 0; i < c.keys.size(); ++i) list.Append(new Elem(static_cast<int>(i), c.keys[i]));
    list.Sort(byKey);
    EXPECT_EQ(Ids(list), c.order);
    list.Append(new Elem(99));  // after the new last entry
    EXPECT_EQ(list.GetNode(list.Count() - 1)->id, 99);
  }
  // A predicate that also holds for equal entries (a type "specializes"
  // itself): the sort still ends, each entry moving at most once.
  C_List<Elem> same;
  for (int i = 0; i < 3; ++i) same.Append(new Elem(i, i < 2 ? 1 : 5));
  same.Sort([](Elem* x, Elem* y) { return x->key <= y->key; });
  EXPECT_EQ(Ids(same), (std::vector<int>{1, 0, 2}));
}

TEST_F(ModelList, DeepCopyKeepsNullsGivesEachCloneItsContextAndCleansUpOnFailure) {
  C_List<Elem> source(0);  // the copy owns its clones even of a list of references
  std::vector<std::unique_ptr<Elem>> elements;
  for (int i = 0; i < 40; ++i) {
    if (i % 10 == 3) {
      source.Append(static_cast<Elem*>(nullptr));
      continue;
    }
    elements.push_back(std::make_unique<Elem>(i));
    source.Append(elements.back().get());
  }
  int before = Elem::alive;
  {
    DeepContext context;
    C_List<Elem> copy(source, context);
    ASSERT_EQ(copy.Count(), 40);
    EXPECT_TRUE(copy.OwnsElements());
    for (int i = 0; i < 40; ++i) {
      if (i % 10 == 3) {
        EXPECT_EQ(copy.GetNode(i), nullptr);
      } else {
        ASSERT_NE(copy.GetNode(i), nullptr);
        EXPECT_EQ(copy.GetNode(i)->id, i);
        EXPECT_NE(copy.GetNode(i), source.GetNode(i));
      }
    }
    EXPECT_EQ(context.method, nullptr);
    EXPECT_EQ(std::count(Elem::seenMethod.begin(), Elem::seenMethod.end(), true), 0);
  }
  EXPECT_EQ(Elem::alive, before);

  Elem::failingId = 25;
  DeepContext context;
  EXPECT_THROW((C_List<Elem>(source, context)), std::runtime_error);
  EXPECT_EQ(Elem::alive, before);  // the clones made before the failure are gone

  C_List<Elem> empty(0);
  C_List<Elem> emptyCopy(empty, context);
  EXPECT_EQ(emptyCopy.Count(), 0);
}

TEST_F(ModelList, AppendingAnotherListNeverSharesOwnership) {
  {
    C_List<Elem> owner;
    for (int i = 0; i < 3; ++i) owner.Append(new Elem(i));
    C_List<Elem> view;  // made owning, still empty: becomes a list of references
    view.Append(owner);
    EXPECT_FALSE(view.OwnsElements());
    EXPECT_EQ(Ids(view), (std::vector<int>{0, 1, 2}));
    C_List<Elem> copy(0);
    copy.Copy(owner);
    EXPECT_EQ(copy.Count(), 3);
  }
  EXPECT_EQ(Elem::alive, 0);  // deleted once, by their owner

  C_List<Elem> holder;
  holder.Append(new Elem(7));
  C_List<Elem> other;
  EXPECT_THROW(holder.Append(other), tidl::InternalError);
}

TEST(StringList, DetachRemoveAndCopyByText) {
  GXStringList list;
  for (const char* s : {"a", "b", "c"}) list.Append(std::make_unique<GXString>(s));
  std::unique_ptr<GXString> first(list.Detach(GXString("a")));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->str(), "a");
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetNode(0)->str(), "b");
  EXPECT_EQ(list.GetNode(1)->str(), "c");
  EXPECT_EQ(list.GetNode(2), nullptr);
  EXPECT_EQ(list.Detach(GXString("zz")), nullptr);
  EXPECT_TRUE(list.Remove(GXString("c")));
  EXPECT_FALSE(list.Remove(GXString("c")));
  list.Append(static_cast<GXString*>(nullptr));

  DeepContext context;
  GXStringList copy(list, context);
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.GetNode(0)->str(), "b");
  EXPECT_NE(copy.GetNode(0), list.GetNode(0));
  EXPECT_EQ(copy.GetNode(1), nullptr);

  GXString kept("k");
  GXStringList refs(0);
  refs.Append(&kept);
  EXPECT_TRUE(refs.Remove(GXString("k")));  // not deleted: the list did not own it
  EXPECT_EQ(kept.str(), "k");
}

}  // namespace
