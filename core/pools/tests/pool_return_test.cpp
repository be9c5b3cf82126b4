// Returns: clean and dirty objects, whom a return wakes, and objects the
// pool never lent out.
#include "pool_test_support.h"

using namespace pooltest;

namespace {

class PoolReturnTest : public PoolTest {};

TEST_F(PoolReturnTest, DirtyReturnDestroysTheObjectAndWakesTheFirstWaiter) {
  IGXObjectPool* pool = MakePool(Settings(1, 1, 30));
  GXPtr<IGXPoolObject> held = Reserve(pool, Want("a").get());
  Waiter waiter(pool, Want("b"));  // another hint: only room helps it
  // Two waits in this order: first the requester must be in the queue, then two sleepers must be
  // on the clock, the monitor and the requester. Without them the return could come before there
  // is anyone to wake.
  ASSERT_TRUE(Eventually([&] { return Impl(pool)->Queue().Count() == 1; }));
  ASSERT_TRUE(clock->AwaitSleepers(2, std::chrono::seconds(5)));

  held->SetPoolObjectDirty();
  // The pool destroys its element and has the evaluation release the object, but the test's own
  // reference keeps the object alive for the checks that follow.
  EXPECT_EQ(pool->ReturnObject(held.get()), GX_OK);
  EXPECT_EQ(evaluation->Released(), std::vector<int>{IdOf(held.get())});
  // The link to the element must be cleared, or the object would go on pointing at an element that
  // is gone.
  EXPECT_EQ(static_cast<TestObject*>(held.get())->element, nullptr);
  EXPECT_EQ(Logged(GXM_POOL_RETURNED_DIRTY), 1u);
  waiter.Join();
  EXPECT_EQ(waiter.result, GX_OK);
  // Objects are numbered from 1 as they are made, so 2 is a new object made in the room the dirty
  // one left.
  EXPECT_EQ(waiter.got, 2);
  EXPECT_EQ(Total(pool), 1u);
  // A dirty object still goes through uninit once before it is destroyed.
  EXPECT_EQ(evaluation->uninits, 1);
}

TEST_F(PoolReturnTest, CleanReturnIsTheMostRecentlyReturned) {
  IGXObjectPool* pool = MakePool(Settings(2, 2, 0));
  GXPtr<Requestor> a = Want("a");
  GXPtr<IGXPoolObject> o1 = Reserve(pool, a.get()), o2 = Reserve(pool, a.get());
  evaluation->failUninit = true;  // logged; the return goes on
  // Returned in the reverse of the order they were made, so the last check can tell the latest
  // return from the latest creation.
  EXPECT_EQ(pool->ReturnObject(o2.get()), GX_OK);
  EXPECT_EQ(pool->ReturnObject(o1.get()), GX_OK);
  EXPECT_EQ(Logged(GXM_POOL_UNINIT_FAILED), 2u);
  EXPECT_EQ(Logged(GXM_POOL_RETURNED), 2u);
  EXPECT_EQ(Reserved(pool), 0u);
  // An empty hint takes the latest return: o1 was made first but came back last.
  EXPECT_EQ(IdOf(Reserve(pool, Want("").get()).get()), IdOf(o1.get()));
}

// Only objects this pool lent out come back; none is taken for an element
// of the pool by what it says of itself.
TEST_F(PoolReturnTest, ForeignObjectsAreRefused) {
  IGXObjectPool* pool = MakePool(Settings(2, 2, 0));
  IGXObjectPool* other = MakePool(Settings(2, 2, 0), "Other");
  GXPtr<IGXPoolObject> mine = Reserve(pool, Want("a").get());
  GXPtr<IGXPoolObject> theirs = Reserve(other, Want("a").get());
  // Has no element set at all.
  auto stranger = GXPtr<TestObject>::Adopt(new TestObject(99));
  auto forger = GXPtr<TestObject>::Adopt(new TestObject(98));
  // The element is real and reserved, but it belongs to another object. The pool must also check
  // that the element holds the very object being returned.
  forger->element = static_cast<TestObject*>(mine.get())->element.load();  // names a real element of the pool
  auto wild = GXPtr<TestObject>::Adopt(new TestObject(97));
  int junk = 0;
  // Following this pointer as an element would be undefined behaviour, so the pool has to look it
  // up among its own elements before using it.
  wild->element = &junk;  // names nothing at all

  IGXPoolObject* refused[] = {nullptr, stranger.get(), theirs.get(), forger.get(), wild.get()};
  for (IGXPoolObject* object : refused) EXPECT_EQ(pool->ReturnObject(object), GXE_NOTAVAILABLE);
  // Null counts as well: five refused returns leave five records.
  EXPECT_EQ(Logged(GXM_POOL_FOREIGN_RETURN), std::size(refused));
  // The forged return must not free the element it names.
  EXPECT_EQ(Reserved(pool), 1u);
  EXPECT_EQ(evaluation->uninits, 0);

  EXPECT_EQ(pool->ReturnObject(mine.get()), GX_OK);
  EXPECT_EQ(pool->ReturnObject(mine.get()), GXE_NOTAVAILABLE);  // already back
  // The count stays at 1, so the repeated return was refused before the evaluation was called.
  EXPECT_EQ(evaluation->uninits, 1);
}

// The default wake-up choice, over a queue of agents of the test's own.
class FakeAgent final : public IGXPoolAgent {
 public:
  // Keeps its own reference to the requestor, so the temporary passed in may go away.
  FakeAgent(std::string hint, GXPtr<Requestor> requestor) : m_hint(std::move(hint)), m_requestor(requestor) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPoolAgent, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT AgentGetHint(char* buffer, unsigned long length) override {
    snprintf(buffer, length, "%s", m_hint.c_str());
    return GX_OK;
  }
  // Copies the smart pointer and detaches the copy: the caller gets a reference of its own to
  // release, and the agent keeps its own.
  HRESULT AgentGetVirtual(IGXObject** out) override {
    *out = GXPtr<Requestor>(m_requestor).detach();
    return GX_OK;
  }

 private:
  // Private, so the object cannot live on the stack and ends through its reference count.
  ~FakeAgent() = default;
  GXBasic m_ref;
  std::string m_hint;
  GXPtr<Requestor> m_requestor;
};

// Walks a plain vector in order. Locking does nothing, as the queue is used from the test's thread
// alone.
class FakeQueue final : public IGXPoolQueue {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPoolQueue, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT QueLockQ() override { return GX_OK; }
  HRESULT QueUnlockQ() override { return GX_OK; }
  HRESULT QueReset() override {
    m_next = 0;
    return GX_OK;
  }
  // The end of the queue is GX_OK with a null agent, not an error.
  HRESULT QueNext(IGXPoolAgent** out) override {
    *out = m_next < agents.size() ? GXPtr<IGXPoolAgent>(agents[m_next++]).detach() : nullptr;
    return GX_OK;
  }
  std::vector<GXPtr<IGXPoolAgent>> agents;

 private:
  ~FakeQueue() = default;
  GXBasic m_ref;
  size_t m_next = 0;
};

TEST_F(PoolReturnTest, WakeUpPrefersAMatchOfTheHintThenATakeOverThenTheHead) {
  IGXObjectPool* pool = MakePool(Settings(2, 2, 0));
  auto object = GXPtr<TestObject>::Adopt(new TestObject(5));
  // Here -1 wants any object, and another number wants the object with that id.
  auto agent = [](const char* hint, int wants, bool mayTake) {
    return GXPtr<IGXPoolAgent>::Adopt(new FakeAgent(hint, Want(hint, wants, mayTake)));
  };
  // The object is number 5 and comes back under hint "a". In the first case index 1 has the hint
  // but wants 4, so index 2 is the first match, ahead of index 0, which could only take over. In
  // the second nobody matches, and index 2 is the first that may take over. In the third neither
  // applies and the head is chosen. An empty queue gives null.
  struct Case {
    std::vector<GXPtr<IGXPoolAgent>> queue;
    int chosen;  // index, -1 none
  } cases[] = {
      {{agent("b", -1, true), agent("a", 4, true), agent("a", 5, false), agent("a", -1, false)}, 2},
      {{agent("b", 4, false), agent("a", 4, false), agent("b", -1, true), agent("c", -1, true)}, 2},
      {{agent("b", 4, false), agent("a", 4, false)}, 0},
      {{}, -1},
  };
  for (const Case& c : cases) {
    auto queue = GXPtr<FakeQueue>::Adopt(new FakeQueue());
    // Copying the vector shares the agents, so the chosen pointer can be compared with the case's
    // own entries.
    queue->agents = c.queue;
    GXPtr<IGXPoolAgent> chosen;
    ASSERT_EQ(Impl(pool)->Algorithm()->SelectForWakeup(Impl(pool), queue.get(), "a", object.get(), chosen.put()),
              GX_OK);
    EXPECT_EQ(chosen.get(), c.chosen < 0 ? nullptr : c.queue[c.chosen].get());
  }
}

}  // namespace
