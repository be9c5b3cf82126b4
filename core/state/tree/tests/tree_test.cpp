// The state tree on the synchroniser (LOCAL, driven clock): flags and
// options, contents and the hidden event key, children, names, and the
// callback that triggers a node's application event.
#include "state_test_support.h"

using namespace statetest;

using StateTree = StateFixture;

// The way back need not return the input: LOCAL wins over CLUSTER, and a request with neither
// scope bit becomes DISTRIB, so 0 comes back as GXSTATE_DISTRIB. The third column holds that
// normal form.
TEST(StateFlags, MapOntoOptionsAndBack) {
  struct Case {
    unsigned long flags;
    uint16_t options;
    unsigned long back;
  };
  const Case cases[] = {
      {GXSTATE_LOCAL | GXSTATE_CLUSTER, GXDSYNC_OPT_LOCAL, GXSTATE_LOCAL},
      {0, GXDSYNC_OPT_DISTRIB, GXSTATE_DISTRIB},
      {GXSTATE_CLUSTER, GXDSYNC_OPT_CLUSTER, GXSTATE_CLUSTER},
      {GXSTATE_PERSISTENT | GXSTATE_TIMEOUT_ABSOLUTE | GXSTATE_TIMEOUT_CREATE,
       GXDSYNC_OPT_DISTRIB | GXDSYNC_OPT_PERSISTENT | GXDSYNC_OPT_TIMEOUT_ABSOLUTE | GXDSYNC_OPT_TIMEOUT_CREATE,
       GXSTATE_DISTRIB | GXSTATE_PERSISTENT | GXSTATE_TIMEOUT_ABSOLUTE | GXSTATE_TIMEOUT_CREATE},
      {0x40 | 0x80, GXDSYNC_OPT_DISTRIB, GXSTATE_DISTRIB},  // other bits are dropped
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GXStateFlagsToOptions(c.flags), c.options) << c.flags;
    EXPECT_EQ(GXStateOptionsToFlags(c.options), c.back) << c.flags;
  }
}

// Opens one tree twice with different flags and expects the first set to stand, in the form LOCAL
// | CLUSTER has taken after conversion, LOCAL alone.
TEST_F(StateTree, ANewTreeTakesItsFlagsAnExistingOneKeepsItsOwn) {
  auto tree = Tree("app", GXSTATE_LOCAL | GXSTATE_CLUSTER);
  ASSERT_TRUE(tree);
  unsigned long options = 0;
  ASSERT_TRUE(Find("/app"));
  Find("/app")->GetOptions(&options);
  EXPECT_EQ(options, GXDSYNC_OPT_LOCAL);
  auto again = Tree("app", GXSTATE_CLUSTER | GXSTATE_PERSISTENT);
  unsigned long flags = 0;
  ASSERT_EQ(again->GetStateFlags(&flags), GX_OK);
  EXPECT_EQ(flags, GXSTATE_LOCAL);
  EXPECT_EQ(NameOf(again.get()), "app");

  // The base library's call reaches the same tree.
  IGXObject* object = nullptr;
  ASSERT_EQ(GXGetStateTreeRoot(context.get(), 0, "app", &object), GX_OK);
  GXPtr<IGXState2> viaContext;
  ASSERT_EQ(object->QueryInterface(IID_IGXState2, viaContext.put_void()), GX_OK);
  object->Release();
  EXPECT_EQ(viaContext->GetStateFlags(&flags), GX_OK);
  EXPECT_EQ(flags, GXSTATE_LOCAL);

  auto child = Tree("timed");
  IGXState2* made = nullptr;
  // No scope flag is passed, so DISTRIB shows up in the flags read back beside the three that were
  // asked for.
  ASSERT_EQ(child->CreateStateChild("c", 60, GXSTATE_PERSISTENT | GXSTATE_TIMEOUT_ABSOLUTE | GXSTATE_TIMEOUT_CREATE,
                                    &made),
            GX_OK);
  GXPtr<IGXState2> c = GXPtr<IGXState2>::Adopt(made);
  ASSERT_EQ(c->GetStateFlags(&flags), GX_OK);
  EXPECT_EQ(flags, GXSTATE_DISTRIB | GXSTATE_PERSISTENT | GXSTATE_TIMEOUT_ABSOLUTE | GXSTATE_TIMEOUT_CREATE);
  unsigned long timeout = 0;
  EXPECT_EQ(c->GetStateTimeout(&timeout), GX_OK);
  EXPECT_EQ(timeout, 60u);
}

// Follows the event name through create, read, edit and save, first on the handle that made the
// node, then on one that has read nothing.
TEST_F(StateTree, TheHiddenEventKeyIsNeverReadAndAlwaysWrittenBack) {
  auto tree = Tree("app");
  IGXState2* made = nullptr;
  char event[] = "E";
  ASSERT_EQ(tree->CreateStateChildWithCB("s", 60, 0, event, GXDSYNC_CB_WHEN_TIMEOUT, &made), GX_OK);
  GXPtr<IGXState2> s = GXPtr<IGXState2>::Adopt(made);
  IGXValList* read = nullptr;
  ASSERT_EQ(s->GetStateContents(&read), GX_OK);
  GXPtr<IGXValList> contents = GXPtr<IGXValList>::Adopt(read);
  EXPECT_EQ(Text(contents.get(), GX_STATE_CB_AE_KEY), "<none>");
  // Edits the list the handle has cached, so SaveState picks up the new value without a
  // SetStateContents call.
  GXSetValListString(contents.get(), "k", "v");
  ASSERT_EQ(s->SaveState(0), GX_OK);
  // The caller's list now holds the key too, and so does the node.
  EXPECT_EQ(Text(contents.get(), GX_STATE_CB_AE_KEY), "E");
  IGXValList* data = nullptr;
  ASSERT_EQ(Find("/app/s")->GetData(nullptr, &data), GX_OK);
  GXPtr<IGXValList> node = GXPtr<IGXValList>::Adopt(data);
  EXPECT_EQ(Text(node.get(), GX_STATE_CB_AE_KEY), "E");
  EXPECT_EQ(Text(node.get(), "k"), "v");

  // A second handle that never read the node still writes the key back.
  IGXState2* other = nullptr;
  ASSERT_EQ(tree->GetStateChild("s", &other), GX_OK);
  GXPtr<IGXState2> second = GXPtr<IGXState2>::Adopt(other);
  // The temporary list ends with this statement; the handle's shared reference keeps it for the
  // save.
  ASSERT_EQ(second->SetStateContents(List({{"only", "this"}}).get()), GX_OK);
  // Nothing was looked up on this handle, so SaveState first reads the event name from the node
  // and adds it to the list.
  ASSERT_EQ(second->SaveState(0), GX_OK);
  data = nullptr;
  ASSERT_EQ(Find("/app/s")->GetData(nullptr, &data), GX_OK);
  node = GXPtr<IGXValList>::Adopt(data);
  EXPECT_EQ(Text(node.get(), GX_STATE_CB_AE_KEY), "E");
  EXPECT_EQ(Text(node.get(), "k"), "<none>") << "the list replaces the node's data";
}

// Tells a null cache from an empty list: the first makes SaveState do nothing, the second wipes
// the node's data.
TEST_F(StateTree, SaveWritesOnlyWhatWasReadOrSet) {
  auto tree = Tree("app");
  IGXState2* made = nullptr;
  // Null service and flag 0: plain starting data with no callback, so no event key is mixed into
  // the count checked at the end.
  ASSERT_EQ(tree->CreateStateChildWithCBService("n", 0, 0, List({{"k", "v"}}).get(), nullptr, 0, &made), GX_OK);
  GXPtr<IGXState2> n = GXPtr<IGXState2>::Adopt(made);
  // A fresh handle: nothing cached, nothing written.
  ASSERT_EQ(n->SaveState(0), GX_OK);
  IGXValList* kept = nullptr;
  ASSERT_EQ(Find("/app/n")->GetData(nullptr, &kept), GX_OK);
  EXPECT_EQ(Text(kept, "k"), "v");
  if (kept) kept->Release();

  // A node without data reads as an empty list.
  ASSERT_EQ(tree->CreateStateChild("empty", 0, 0, &made), GX_OK);
  GXPtr<IGXState2> empty = GXPtr<IGXState2>::Adopt(made);
  IGXValList* read = nullptr;
  ASSERT_EQ(empty->GetStateContents(&read), GX_OK);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetCount(), 0u);
  // An empty list set and saved is written: it replaces the node's data.
  ASSERT_EQ(n->SetStateContents(read), GX_OK);
  read->Release();
  ASSERT_EQ(n->SaveState(0), GX_OK);
  kept = nullptr;
  ASSERT_EQ(Find("/app/n")->GetData(nullptr, &kept), GX_OK);
  EXPECT_EQ(kept ? kept->GetCount() : 0u, 0u);
  if (kept) kept->Release();
}

TEST_F(StateTree, ChildrenAreFoundCountedAndRemoved) {
  auto tree = Tree("app");
  IGXState2* made = nullptr;
  for (const char* name : {"a", "b"}) {
    ASSERT_EQ(tree->CreateStateChild(name, 0, 0, &made), GX_OK);
    // Dropping the handle leaves the node in place, which the count of 2 below relies on.
    made->Release();
  }
  unsigned long count = 0;
  ASSERT_EQ(tree->GetStateChildCount(0, &count), GX_OK);
  EXPECT_EQ(count, 2u);

  // Unknown: the look-up's result, no handle, nothing removed.
  IGXState2* found = reinterpret_cast<IGXState2*>(1);
  IGXDSyncNode* raw = nullptr;
  // Asks the node directly, so the test ties the handle to the synchroniser's result without
  // fixing which code that is.
  const HRESULT lookUp = Find("/app")->GetNode("nobody", 0, &raw);
  EXPECT_EQ(tree->GetStateChild("nobody", &found), lookUp);
  // The pointer started as a non-null dummy, so this shows it was cleared and not merely left
  // alone.
  EXPECT_EQ(found, nullptr);
  EXPECT_EQ(tree->DeleteStateChild("nobody"), lookUp);
  ASSERT_EQ(tree->GetStateChildCount(0, &count), GX_OK);
  EXPECT_EQ(count, 2u);

  ASSERT_EQ(tree->DeleteStateChild("a"), GX_OK);
  EXPECT_FALSE(Find("/app/a"));
  ASSERT_EQ(tree->GetStateChild("b", &found), GX_OK);
  GXPtr<IGXState2> b = GXPtr<IGXState2>::Adopt(found);
  ASSERT_EQ(b->DeleteStateChild(nullptr), GX_OK) << "a state removes itself";
  EXPECT_FALSE(Find("/app/b"));
  EXPECT_TRUE(Find("/app"));
  IGXEnumObject* children = nullptr;
  EXPECT_EQ(tree->EnumStateChildren(&children), GXE_NOTAVAILABLE);
}

// The name has 7 characters. Length 5 leaves room for 4 and the NUL, giving "abcd"; 8 holds the
// whole name exactly; 1 holds only the NUL; 0 is refused and the buffer stays as it was.
TEST_F(StateTree, NamesAreBoundedAndCopiedOutWhole) {
  auto tree = Tree("abcdefg");
  struct Case {
    unsigned long length;
    HRESULT hr;
    const char* text;
  };
  const Case cases[] = {{5, GX_OK, "abcd"}, {8, GX_OK, "abcdefg"}, {64, GX_OK, "abcdefg"}, {1, GX_OK, ""},
                        {0, GXE_POINTER, "untouched"}};
  for (const Case& c : cases) {
    char buffer[64] = "untouched";
    EXPECT_EQ(tree->GetStateName(buffer, c.length), c.hr) << c.length;
    EXPECT_STREQ(buffer, c.text) << c.length;
  }
  const std::string longest(GXSTATE_NAME_MAX, 'n'), tooLong(GXSTATE_NAME_MAX + 1, 'n');
  IGXState2* made = nullptr;
  EXPECT_EQ(tree->CreateStateChild(longest.c_str(), 0, 0, &made), GX_OK);
  if (made) made->Release();
  EXPECT_EQ(tree->CreateStateChild(tooLong.c_str(), 0, 0, &made), GXE_POINTER);
  EXPECT_EQ(tree->GetStateChild(tooLong.c_str(), &made), GXE_POINTER);
  EXPECT_EQ(state->GetStateTree(tooLong.c_str(), 0, &made), GXE_POINTER);
  std::string event(GXSTATE_NAME_MAX + 1, 'e');
  // The child name is fine here; the refusal comes from the event name, before any node is made.
  EXPECT_EQ(tree->CreateStateChildWithCB("cb", 0, 0, event.data(), 1, &made), GXE_POINTER);
  EXPECT_EQ(tree->CreateStateChild(nullptr, 0, 0, &made), GXE_POINTER);
  EXPECT_EQ(tree->CreateStateChild("x", 0, 0, nullptr), GXE_POINTER);
  EXPECT_EQ(state->GetStateTree("x", 0, nullptr), GXE_POINTER);
}

TEST_F(StateTree, LockForwardsToTheNode) {
  auto tree = Tree("app");
  GXPtr<IGXLock> lock;
  ASSERT_EQ(tree->QueryInterface(IID_IGXLock, lock.put_void()), GX_OK);
  ASSERT_EQ(lock->Lock(0, nullptr, 0), GX_OK);
  // The cast to the synchroniser's own class gives access to the status bits, where the forwarded
  // lock shows as STICKY.
  auto* node = static_cast<GXDSyncNode*>(Find("/app").get());
  EXPECT_TRUE(node->status.load() & GXDSYNC_STATUS_STICKY);
  ASSERT_EQ(lock->Unlock(0, nullptr, 0), GX_OK);
  EXPECT_FALSE(node->status.load() & GXDSYNC_STATUS_STICKY);
}

// Runs the whole path of an event: a node made with one expires, the synchroniser calls the state
// module back, and the module triggers the recording manager.
TEST_F(StateTree, AnExpiredNodeTriggersItsEventWithStateFlags) {
  auto tree = Tree("app");
  IGXState2* made = nullptr;
  char event[] = "E";
  ASSERT_EQ(tree->CreateStateChildWithCB("s", 60, GXSTATE_PERSISTENT, event, GXDSYNC_CB_WHEN_TIMEOUT, &made), GX_OK);
  // The callback belongs to the node, so it must still fire with no handle left.
  made->Release();
  // 61 against a timeout of 60 puts the clock just past expiry; CheckTimeout then runs the check
  // by hand.
  Advance(61);
  module->CheckTimeout();
  auto triggers = events->Triggers();
  ASSERT_EQ(triggers.size(), 1u);
  EXPECT_EQ(triggers[0].name, "E");
  EXPECT_FALSE(Holds(triggers[0].keys, GX_STATE_CB_AE_KEY));
  // The node holds synchroniser options; Execute turns them back into state flags, and the default
  // scope joins the requested flag as DISTRIB | PERSISTENT.
  EXPECT_EQ(GXGetValListInt(triggers[0].values.get(), GX_CB_KEY_FLAGS),
            static_cast<int32_t>(GXSTATE_DISTRIB | GXSTATE_PERSISTENT));
  EXPECT_EQ(Text(triggers[0].values.get(), GX_CB_KEY_PATH), "/app/s");

  // A callback list without the key triggers nothing.
  EXPECT_EQ(state->Execute(List({{"k", "v"}}).get()), GXE_STATE_NOEVENTKEY);
  EXPECT_EQ(state->Execute(nullptr), GXE_STATE_NOEVENTKEY);
  EXPECT_EQ(events->Triggers().size(), 1u);
  // One record for each of the two direct calls; the expiry above logged none.
  EXPECT_EQ(log->RecordsOf(GXE_STATE_NOEVENTKEY).size(), 2u);
}
