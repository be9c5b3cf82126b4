// The node object and the tree: paths and names, attribute reads and
// writes, children, removal, and what a deleted node still answers.
#include "dsync_test_support.h"

using namespace dsynctest;

namespace {

std::string PathOf(IGXDSyncNode* node) { return static_cast<GXDSyncNode*>(node)->getPath(); }

}  // namespace

using NodeTable = DSyncFixture;

TEST_F(NodeTable, PathsNamesAndTheirLimits) {
  auto a = Child(root.get(), "a");
  auto b = Child(a.get(), "b");
  EXPECT_EQ(PathOf(a.get()), "/a");
  EXPECT_EQ(PathOf(b.get()), "/a/b");
  // Compares addresses: a look-up gives back the very node that was created, not a copy of it.
  EXPECT_EQ(Find("/a/b").get(), b.get());

  // A parent path of 200 bytes and a name of 56 reach 256: refused; 55 fits.
  std::string longPath(199, 'p');
  // The slash and 199 letters make the 200 bytes checked below.
  auto deep = Child(root.get(), longPath.c_str());
  ASSERT_EQ(PathOf(deep.get()).size(), 200u);
  IGXDSyncNode* out = nullptr;
  // Counting the slash between them, 200 + 1 + 56 gives a path of 257 bytes, one more than the
  // longest accepted; 200 + 1 + 55 gives exactly 256.
  EXPECT_EQ(deep->CreateChildNode(std::string(56, 'n').c_str(), nullptr, 0, GXDSYNC_OPT_DISTRIB, &out), GXE_NOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(log->RecordsOf(GXMSG_DSYNC_PATH_TOO_LONG).empty());
  auto fits = Child(deep.get(), std::string(55, 'n').c_str());
  EXPECT_EQ(PathOf(fits.get()).size(), 256u);

  // A name must stay one path element.
  for (const char* bad : {"", "x/y", "/", "x/"}) {
    EXPECT_EQ(a->CreateChildNode(bad, nullptr, 0, GXDSYNC_OPT_DISTRIB, &out), GXE_NOTAVAILABLE) << bad;
    EXPECT_EQ(a->GetNode(bad, 0, &out), GXE_NOTAVAILABLE) << bad;
  }
  // Starts at 9 so that the answer must have been written. It is 1 for "b" alone, which shows that
  // the refused names left no child behind.
  unsigned long count = 9;
  EXPECT_EQ(a->GetChildCount(0, &count), GX_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(a->CreateChildNode(nullptr, nullptr, 0, 0, &out), GXE_POINTER);
  EXPECT_EQ(a->CreateChildNode("c", nullptr, 0, 0, nullptr), GXE_POINTER);
  EXPECT_EQ(a->GetNode(nullptr, 0, &out), GXE_POINTER);
  // The same path twice.
  EXPECT_EQ(a->CreateChildNode("b", nullptr, 0, GXDSYNC_OPT_DISTRIB, &out), GXE_NOTAVAILABLE);
}

TEST_F(NodeTable, GetDataCopiesAllOrTheListedKeys) {
  auto bare = Child(root.get(), "bare");
  // An address that is not null and is never followed: the check for null then proves that GetData
  // cleared it. A node without attributes gives GX_OK and no list when all keys are asked for, but
  // fails when a key is named.
  IGXValList* out = reinterpret_cast<IGXValList*>(1);
  EXPECT_EQ(bare->GetData(nullptr, &out), GX_OK);
  EXPECT_EQ(out, nullptr);
  // Key arrays end with a null pointer; there is no separate count.
  const char* one[] = {"k", nullptr};
  out = reinterpret_cast<IGXValList*>(1);
  EXPECT_EQ(bare->GetData(one, &out), GXE_NOTAVAILABLE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(bare->GetData(nullptr, nullptr), GXE_POINTER);

  // The list passed in is released at the end of this statement, so the reads below depend on what
  // the node itself kept.
  auto full = Child(root.get(), "full", List({{"k", "1"}, {"m", "2"}}).get());
  ASSERT_EQ(full->GetData(one, &out), GX_OK);
  auto got = GXPtr<IGXValList>::Adopt(out);
  EXPECT_EQ(got->GetCount(), 1u);
  EXPECT_EQ(Text(got.get(), "k"), "1");
  ASSERT_EQ(full->GetData(nullptr, &out), GX_OK);
  got = GXPtr<IGXValList>::Adopt(out);
  EXPECT_EQ(got->GetCount(), 2u);
  // "k" exists and "zz" does not. One missing key fails the whole read, and no partial list comes
  // back.
  const char* missing[] = {"k", "zz", nullptr};
  EXPECT_NE(full->GetData(missing, &out), GX_OK);
  // Before the failed call this still held the address of the list from the read before, so null
  // here means that the call reset it.
  EXPECT_EQ(out, nullptr);
}

TEST_F(NodeTable, SetDataMergesOrReplacesAndDeleteDataRemoves) {
  auto node = Child(root.get(), "n", List({{"a", "1"}, {"b", "2"}}).get());
  // With flags of 0 the lists are merged: a=1, b=2 with b=20, c=30 gives a=1, b=20, c=30, hence
  // three entries.
  ASSERT_EQ(node->SetData(List({{"b", "20"}, {"c", "30"}}).get(), 0), GX_OK);
  IGXValList* out = nullptr;
  ASSERT_EQ(node->GetData(nullptr, &out), GX_OK);
  auto got = GXPtr<IGXValList>::Adopt(out);
  EXPECT_EQ(got->GetCount(), 3u);
  EXPECT_EQ(Text(got.get(), "a"), "1");
  EXPECT_EQ(Text(got.get(), "b"), "20");

  // With the replace flag the three old entries go and only z is left.
  ASSERT_EQ(node->SetData(List({{"z", "9"}}).get(), GXDSYNC_SETDATA_REPLACE), GX_OK);
  ASSERT_EQ(node->GetData(nullptr, &out), GX_OK);
  got = GXPtr<IGXValList>::Adopt(out);
  EXPECT_EQ(got->GetCount(), 1u);
  EXPECT_EQ(Text(got.get(), "z"), "9");
  // A null list is answered with the message code itself, not with GXE_POINTER as in GetData.
  EXPECT_EQ(node->SetData(nullptr, 0), GXMSG_DSYNC_NULL_ARGUMENT);

  // A key array that lists nothing changes nothing.
  const char* none[] = {nullptr};
  // An empty array must not be taken for a null one: a null array, used further down, deletes all
  // attributes.
  EXPECT_EQ(node->DeleteData(none), GXE_NOTAVAILABLE);
  EXPECT_EQ(static_cast<GXDSyncNode*>(node.get())->getAttrList()->GetCount(), 1u);
  const char* z[] = {"z", nullptr};
  // Adds y beside z, so that deleting z leaves one entry and shows that only the listed key went.
  ASSERT_EQ(node->SetData(List({{"y", "8"}}).get(), 0), GX_OK);
  EXPECT_EQ(node->DeleteData(z), GX_OK);
  EXPECT_EQ(static_cast<GXDSyncNode*>(node.get())->getAttrList()->GetCount(), 1u);
  EXPECT_EQ(node->DeleteData(nullptr), GX_OK);
  // After everything is deleted the node has no list at all, rather than an empty one.
  EXPECT_FALSE(static_cast<GXDSyncNode*>(node.get())->getAttrList());
  EXPECT_EQ(node->DeleteData(nullptr), GX_OK);  // nothing left to delete
}

TEST_F(NodeTable, OrdinalsTimeoutsAndOptions) {
  auto parent = Child(root.get(), "p");
  auto first = Child(parent.get(), "first");
  auto second = Child(parent.get(), "second");
  IGXDSyncNode* out = nullptr;
  // Ordinals start at 0 and follow the order of creation, so 1 is the second child and, with two
  // children, 2 is already past the end.
  ASSERT_EQ(parent->GetChildNodeByOrd(1, &out), GX_OK);
  EXPECT_EQ(out, second.get());
  // The call handed out a reference in a raw pointer, so it is given back by hand.
  out->Release();
  // Again an address that is not null, to show that the failed call clears it.
  out = reinterpret_cast<IGXDSyncNode*>(1);
  EXPECT_EQ(parent->GetChildNodeByOrd(2, &out), GXE_POINTER);
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(log->RecordsOf(GXMSG_DSYNC_ORDINAL).empty());

  auto timed = Child(root.get(), "timed", nullptr, 30, GXDSYNC_OPT_CLUSTER);
  unsigned long value = 0;
  EXPECT_EQ(timed->GetTimeout(&value), GX_OK);
  EXPECT_EQ(value, 30u);
  EXPECT_EQ(timed->GetOptions(&value), GX_OK);
  EXPECT_EQ(value, static_cast<unsigned long>(GXDSYNC_OPT_CLUSTER));
  EXPECT_EQ(timed->GetTimeout(nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(timed->GetOptions(nullptr), GXE_NOTAVAILABLE);
}

TEST_F(NodeTable, ADeletedNodeRefusesEveryOperation) {
  // This reference keeps the object alive after its removal from the tree, so that its answers as
  // a deleted node can be checked.
  auto gone = Child(root.get(), "gone", List({{"k", "v"}}).get());
  ASSERT_EQ(gone->RemoveNode(), GX_OK);
  EXPECT_FALSE(Find("/gone"));
  IGXDSyncNode* out = nullptr;
  IGXValList* list = nullptr;
  EXPECT_EQ(gone->GetNode("x", 0, &out), GXE_NOTAVAILABLE);
  EXPECT_EQ(gone->GetData(nullptr, &list), GXE_NOTAVAILABLE);
  EXPECT_EQ(gone->GetChildNodeByOrd(0, &out), GXE_NOTAVAILABLE);
  EXPECT_EQ(gone->CreateChildNode("x", nullptr, 0, GXDSYNC_OPT_DISTRIB, &out), GXE_NOTAVAILABLE);
  EXPECT_EQ(gone->CreateChildNodeWithCB("x", nullptr, 0, GXDSYNC_OPT_DISTRIB, "TestCallback", 2, &out),
            GXE_NOTAVAILABLE);
  EXPECT_EQ(gone->SetData(List({{"k", "w"}}).get(), 0), GXE_NOTAVAILABLE);
  EXPECT_EQ(gone->Lock(0, nullptr, 0), GXE_NOTAVAILABLE);
  // A second removal is refused like the other calls; it does not count as already done.
  EXPECT_EQ(gone->RemoveNode(), GXE_NOTAVAILABLE);
  // Neither pointer was touched by a successful call, so no refused one may have handed out a node
  // or a list.
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(list, nullptr);
}

using Tree = DSyncFixture;

// Seven children fit in 8 places. When the eighth arrives only one place is left, and the list
// doubles to 16 first, although that child would still have fitted.
TEST_F(Tree, TheChildListGrowsByDoublingWhenOnePlaceIsLeft) {
  auto parent = Child(root.get(), "p");
  auto* node = static_cast<GXDSyncNode*>(parent.get());
  std::vector<GXPtr<IGXDSyncNode>> kids;
  for (int i = 0; i < 7; ++i) kids.push_back(Child(parent.get(), ("c" + std::to_string(i)).c_str()));
  EXPECT_EQ(node->ChildCapacity(), 8u);
  kids.push_back(Child(parent.get(), "c7"));
  EXPECT_EQ(node->ChildCapacity(), 16u);
  EXPECT_EQ(node->ChildCount(), 8u);
  // Names keep their order when one in the middle goes.
  ASSERT_EQ(kids[3]->RemoveNode(), GX_OK);
  EXPECT_EQ(node->ChildCount(), 7u);
  // With c3 gone the later names move down by one, so place 3 now holds c4 and no gap remains.
  EXPECT_EQ(node->ChildName(3), "c4");
}

TEST_F(Tree, OnlyLeavesGoAndParentsWithATimeoutHaveNoChildren) {
  auto parent = Child(root.get(), "p");
  auto kid = Child(parent.get(), "kid");
  // A node that still has a child cannot be removed, and the refusal leaves it in the tree. The
  // child has to go first, then the parent.
  EXPECT_EQ(parent->RemoveNode(), GXE_NOTAVAILABLE);
  EXPECT_TRUE(Find("/p"));
  ASSERT_EQ(kid->RemoveNode(), GX_OK);
  ASSERT_EQ(parent->RemoveNode(), GX_OK);
  EXPECT_FALSE(Find("/p"));
  unsigned long count = 9;
  ASSERT_EQ(root->GetChildCount(0, &count), GX_OK);
  EXPECT_EQ(count, 0u);

  auto timed = Child(root.get(), "timed", nullptr, 60);
  IGXDSyncNode* out = nullptr;
  // A node with a time-out takes no children, so an expiring node cannot leave any behind.
  EXPECT_EQ(timed->CreateChildNode("x", nullptr, 0, GXDSYNC_OPT_DISTRIB, &out), GXE_NOTAVAILABLE);
  EXPECT_EQ(static_cast<GXDSyncNode*>(timed.get())->ChildCount(), 0u);
  // Persistent and local at once is refused.
  EXPECT_EQ(root->CreateChildNode("pl", nullptr, 0, GXDSYNC_OPT_PERSISTENT | GXDSYNC_OPT_LOCAL, &out),
            GXE_NOTAVAILABLE);
}

TEST_F(Tree, ChildTypesFollowTheParents) {
  // A child may not reach further than its parent. Under DISTRIB both CLUSTER and LOCAL are
  // allowed, under CLUSTER only CLUSTER and LOCAL, under LOCAL only LOCAL. DISTRIB under DISTRIB
  // is not listed; the fixture's default options create such pairs in other tests.
  struct Case {
    uint16_t parent, child;
    bool allowed;
  } cases[] = {
      {GXDSYNC_OPT_DISTRIB, GXDSYNC_OPT_LOCAL, true},    {GXDSYNC_OPT_LOCAL, GXDSYNC_OPT_DISTRIB, false},
      {GXDSYNC_OPT_LOCAL, GXDSYNC_OPT_CLUSTER, false},   {GXDSYNC_OPT_CLUSTER, GXDSYNC_OPT_DISTRIB, false},
      {GXDSYNC_OPT_CLUSTER, GXDSYNC_OPT_LOCAL, true},    {GXDSYNC_OPT_DISTRIB, GXDSYNC_OPT_CLUSTER, true},
      {GXDSYNC_OPT_LOCAL, GXDSYNC_OPT_LOCAL, true},      {GXDSYNC_OPT_CLUSTER, GXDSYNC_OPT_CLUSTER, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets a parent of its own name, p0, p1 and so on, because the same path cannot be
    // created twice.
    std::string name = "p" + std::to_string(n++);
    auto parent = Child(root.get(), name.c_str(), nullptr, 0, c.parent);
    IGXDSyncNode* out = nullptr;
    HRESULT hr = parent->CreateChildNode("c", nullptr, 0, c.child, &out);
    // Checks both directions: an allowed pair that fails is reported just as a forbidden pair that
    // succeeds, with the two option values to tell which row it was.
    EXPECT_EQ(hr == GX_OK, c.allowed) << "parent " << c.parent << " child " << c.child;
    // Only an accepted child comes with a reference to release; after a refusal the pointer is
    // still null.
    if (out) out->Release();
  }
}
