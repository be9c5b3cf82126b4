// Building a hierarchical query: what AddQuery, DelQuery, Execute and
// Prepare refuse, and that the tree built is the tree run.
#include "hier_test_support.h"

namespace hiertest {
namespace {

TEST_F(HierTest, AddQueryRefusesWhatCannotStandInTheTree) {
  GXPtr<IGXHierQuery> hq = NewHierQuery();
  GXPtr<IGXQuery> q = Table("customers");
  // Without a parent name the node goes under the root. It also makes the later case named
  // "customers" a duplicate.
  ASSERT_EQ(hq->AddQuery(q.get(), conn.get(), "customers", nullptr, nullptr), GX_OK);
  struct Case {
    bool query, conn;
    const char* name;
    const char* parent;
    HRESULT result;
    unsigned long message;
  } cases[] = {
      {false, true, "a", nullptr, GXE_CF_POINTER, GXM_DP_NOQUERY},
      {true, false, "a", nullptr, GXE_CF_POINTER, GXM_DP_NOCONN},
      {true, true, nullptr, nullptr, GXE_CF_POINTER, GXM_DP_NONODENAME},
      {true, true, "", nullptr, GXE_CF_POINTER, GXM_DP_NONODENAME},
      {true, true, "customers", nullptr, GXE_CF_FAIL, 0},   // a name twice
      {true, true, "items", "orders", GXE_CF_FAIL, 0},      // the parent is not there yet
  };
  for (const Case& c : cases) {
    // The log adds up over the cases: the null and the empty name both log GXM_DP_NONODENAME, so
    // each case counts from its own start. A message of 0 leaves the log unchecked.
    const size_t before = c.message ? Logged(c.message) : 0;
    EXPECT_EQ(hq->AddQuery(c.query ? q.get() : nullptr, c.conn ? conn.get() : nullptr, c.name, c.parent, nullptr),
              c.result)
        << (c.name ? c.name : "(null)");
    if (c.message) {
      EXPECT_EQ(Logged(c.message), before + 1);
    }
  }
  GXPtr<IGXHierPreparedQuery> prepared;
  // Prepare refuses even with a valid out-pointer and a node in the tree; a null out-pointer gets
  // a different code.
  EXPECT_EQ(hq->Prepare(0, nullptr, prepared.put()), GXE_CF_FAIL);
  EXPECT_EQ(hq->Prepare(0, nullptr, nullptr), GXE_CF_POINTER);
  EXPECT_EQ(hq->Execute(0, 0, nullptr, nullptr), GXE_CF_POINTER);
  EXPECT_EQ(hq->DelQuery(""), GXE_CF_FAIL);
  EXPECT_EQ(Logged(GXM_DP_DELNONAME), 1u);
}

TEST_F(HierTest, TheTreeIsBoundedInDepth) {
  GXPtr<IGXHierQuery> hq = NewHierQuery();
  GXPtr<IGXQuery> q = Table("customers", "id = 1");
  std::string parent;
  // Builds one chain, n1 over n2 and so on. The first parent is an empty string, which stands for
  // the root just as a null does.
  for (unsigned depth = 1; depth <= GX_HIER_MAX_DEPTH; ++depth) {
    const std::string name = "n" + std::to_string(depth);
    ASSERT_EQ(hq->AddQuery(q.get(), conn.get(), name.c_str(), parent.c_str(), nullptr), GX_OK) << depth;
    parent = name;
  }
  // `parent` now names the deepest allowed node, so one more child would pass the limit.
  EXPECT_EQ(hq->AddQuery(q.get(), conn.get(), "deeper", parent.c_str(), nullptr), GXE_CF_FAIL);
  GXPtr<IGXHierResultSet> rs = Run(hq.get());
  unsigned long row = 0;
  // The nodes share a query that finds customer 1 and have no join condition, so each holds one
  // row. A row number at the deepest node shows that the run reached the bottom.
  EXPECT_EQ(rs->GetRowNumber(parent.c_str(), &row), GX_OK);
  EXPECT_EQ(row, 1u);
}

TEST_F(HierTest, ADeletedQueryTakesItsSubtreeAlong) {
  GXPtr<IGXHierQuery> hq = ThreeLevels("id = 1");
  EXPECT_EQ(hq->DelQuery("orders"), GX_OK);
  // Deleting a name that is not in the tree counts as success.
  EXPECT_EQ(hq->DelQuery("never"), GX_OK);
  const unsigned long before = Queries();
  GXPtr<IGXHierResultSet> rs = Run(hq.get());
  // Only customers is left to run. The removed items node then answers GX_OK with a null result
  // set, so a caller has to test the pointer and not just the code.
  EXPECT_EQ(Queries() - before, 1u);
  GXPtr<IGXResultSet> items;
  EXPECT_EQ(rs->GetResultSet("items", items.put()), GX_OK);
  EXPECT_FALSE(items);
  // The name is free again.
  EXPECT_EQ(hq->AddQuery(Table("orders").get(), conn.get(), "orders", "customers", "orders.cust_id = customers.id"),
            GX_OK);
}

TEST_F(HierTest, EachExecutionHasItsOwnRows) {
  GXPtr<IGXHierQuery> hq = ThreeLevels();
  GXPtr<IGXHierResultSet> first = Run(hq.get()), second = Run(hq.get());
  // Only the first result moves to Bob. The second must still read Ann and her first order, so
  // neither the row positions nor the children's rows may be shared through the query.
  EXPECT_EQ(first->MoveNext("customers"), GX_OK);
  EXPECT_EQ(Text(first.get(), "customers", "name"), "Bob");
  EXPECT_EQ(Text(second.get(), "customers", "name"), "Ann");
  EXPECT_EQ(Text(second.get(), "orders", "what"), "tea");
}

}  // namespace
}  // namespace hiertest
