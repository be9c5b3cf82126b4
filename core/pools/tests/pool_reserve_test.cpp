// Reservations: matching, making, taking over, waiting, and what failures
// of the evaluation leave behind.
#include "pool_test_support.h"

using namespace pooltest;

namespace {

class PoolReserveTest : public PoolTest {
 protected:
  // Waits until `n` requesters wait in the pool's queue (besides the monitor
  // on the clock).
  bool Queued(IGXObjectPool* pool, size_t n) {
    return Eventually([&] { return Impl(pool)->Queue().Count() == n; }) && clock->AwaitSleepers(n + 1, std::chrono::seconds(5));
  }
};

TEST_F(PoolReserveTest, WaiterIsWokenByAReturnAndGetsTheObject) {
  IGXObjectPool* pool = MakePool(Settings(2, 2, 10));
  GXPtr<Requestor> r = Want("a");
  GXPtr<IGXPoolObject> first = Reserve(pool, r.get());
  GXPtr<IGXPoolObject> second = Reserve(pool, r.get());
  ASSERT_TRUE(first && second);
  Waiter third(pool, Want("a", IdOf(first.get())));
  ASSERT_TRUE(Queued(pool, 1));
  EXPECT_FALSE(third.done);

  EXPECT_EQ(pool->ReturnObject(first.get()), GX_OK);
  third.Join();
  EXPECT_EQ(third.result, GX_OK);
  EXPECT_EQ(third.got, IdOf(first.get()));
  EXPECT_EQ(evaluation->creates, 2);
  EXPECT_EQ(Impl(pool)->Queue().Count(), 0u);
}

TEST_F(PoolReserveTest, WaiterGivesUpAfterMaxWait) {
  IGXObjectPool* pool = MakePool(Settings(2, 2, 10));
  GXPtr<Requestor> r = Want("a");
  GXPtr<IGXPoolObject> first = Reserve(pool, r.get()), second = Reserve(pool, r.get());
  Waiter third(pool, r);
  ASSERT_TRUE(Queued(pool, 1));
  Advance(9);
  EXPECT_FALSE(third.done);
  Advance(1);
  third.Join();
  EXPECT_EQ(third.result, GXE_NOTAVAILABLE);
  EXPECT_EQ(Logged(GXM_POOL_GAVE_UP), 1u);
  EXPECT_EQ(Total(pool), 2u);
}

// A waiter woken by returns it cannot use is still bound by MaxWait in all,
// however short the time between the wake-ups.
TEST_F(PoolReserveTest, EarlyWakeUpsCountAgainstMaxWait) {
  IGXObjectPool* pool = MakePool(Settings(1, 1, 4));
  GXPtr<Requestor> r = Want("a");
  GXPtr<IGXPoolObject> held = Reserve(pool, r.get());
  const int id = IdOf(held.get());
  Waiter other(pool, Want("a", id + 100));  // matches nothing, may take nothing
  for (int i = 0; i < 8; ++i) {
    ASSERT_TRUE(Queued(pool, 1)) << i;
    clock->Advance(std::chrono::milliseconds(500));
    // Back and out again: the waiter is woken, finds no match and waits on.
    ASSERT_EQ(pool->ReturnObject(held.get()), GX_OK);
    held = Reserve(pool, r.get());
    ASSERT_TRUE(held);
  }
  // MaxWait is over; its last wait (whole seconds) ends within one more second.
  int extra = 0;
  for (;; ++extra) {
    ASSERT_TRUE(Eventually([&] { return other.done || Impl(pool)->Queue().Count() == 1; }));
    if (other.done || extra == 3) break;
    ASSERT_TRUE(Eventually([&] { return other.done || clock->AwaitSleepers(2, std::chrono::milliseconds(0)); }));
    if (other.done) break;
    Advance(1);
    Eventually([&] { return other.done.load(); });
  }
  other.Join();
  EXPECT_EQ(other.result, GXE_NOTAVAILABLE);
  EXPECT_LE(extra, 1);
}

// A return that comes after the requester's first look but before it is
// queued is not missed: it looks again once queued.
TEST_F(PoolReserveTest, ReturnBeforeQueueingIsNotMissed) {
  class ReturnOnFirstLook final : public IGXPoolAlgo {
   public:
    explicit ReturnOnFirstLook(IGXPoolAlgo* inner) : m_inner(GXPtr<IGXPoolAlgo>::Share(inner)) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override {
      return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXPoolAlgo, this}});
    }
    GX_REFCOUNTED_IMPL(m_ref)
    HRESULT SelectForReserve(IGXPoolHash* pool, const char* hint, IGXObject* r, IGXPoolElement** out) override {
      HRESULT hr = m_inner->SelectForReserve(pool, hint, r, out);
      if (!*out && pending) {
        GXPtr<IGXPoolObject> object = std::move(pending);
        static_cast<PoolHash*>(pool)->ReturnObject(object.get());
      }
      return hr;
    }
    HRESULT SelectForWakeup(IGXPoolHash* p, IGXPoolQueue* q, const char* h, IGXPoolObject* o,
                            IGXPoolAgent** out) override {
      return m_inner->SelectForWakeup(p, q, h, o, out);
    }
    HRESULT LowerPoolLevel(IGXPoolHash* pool) override { return m_inner->LowerPoolLevel(pool); }
    GXPtr<IGXPoolObject> pending;

   private:
    ~ReturnOnFirstLook() = default;
    GXBasic m_ref;
    GXPtr<IGXPoolAlgo> m_inner;
  };
  // The default policy, through a first pool that makes one.
  IGXObjectPool* plain = MakePool(Settings(1, 1, 30), "Plain");
  auto algorithm = GXPtr<ReturnOnFirstLook>::Adopt(new ReturnOnFirstLook(Impl(plain)->Algorithm()));
  IGXObjectPool* pool = MakePool(Settings(1, 1, 30), "P", algorithm.get());
  GXPtr<Requestor> r = Want("a");
  algorithm->pending = Reserve(pool, r.get());
  ASSERT_TRUE(algorithm->pending);
  HRESULT hr;
  GXPtr<IGXPoolObject> got = Reserve(pool, r.get(), &hr);  // no clock moves: it must not wait
  EXPECT_EQ(hr, GX_OK);
  ASSERT_TRUE(got);
  EXPECT_EQ(IdOf(got.get()), 1);
}

TEST_F(PoolReserveTest, EmptyHintTakesTheMostRecentlyReturnedMatch) {
  IGXObjectPool* pool = MakePool(Settings(3, 3, 0));
  GXPtr<Requestor> any = Want("");
  GXPtr<IGXPoolObject> o[3] = {Reserve(pool, any.get()), Reserve(pool, any.get()), Reserve(pool, any.get())};
  for (auto& object : o) ASSERT_EQ(pool->ReturnObject(object.get()), GX_OK);
  GXPtr<IGXPoolObject> got = Reserve(pool, any.get());
  EXPECT_EQ(IdOf(got.get()), IdOf(o[2].get()));
  got = Reserve(pool, Want("", IdOf(o[0].get())).get());
  EXPECT_EQ(IdOf(got.get()), IdOf(o[0].get()));
  EXPECT_EQ(evaluation->creates, 3);
}

TEST_F(PoolReserveTest, HintListGivesTheOldestIdleMatchOfTheHint) {
  IGXObjectPool* pool = MakePool(Settings(4, 4, 0));
  GXPtr<Requestor> a = Want("a"), b = Want("b");
  GXPtr<IGXPoolObject> a1 = Reserve(pool, a.get()), b1 = Reserve(pool, b.get()), a2 = Reserve(pool, a.get());
  pool->ReturnObject(a2.get());
  pool->ReturnObject(b1.get());
  pool->ReturnObject(a1.get());
  EXPECT_EQ(IdOf(Reserve(pool, a.get()).get()), IdOf(a1.get()));  // made first
  EXPECT_EQ(IdOf(Reserve(pool, b.get()).get()), IdOf(b1.get()));
}

// A full pool takes an idle object over: the first, least recently returned
// on, that the evaluation lets go; above SteadyPoolSize the least recently
// returned even when none may go; at SteadyPoolSize none.
TEST_F(PoolReserveTest, TakingOver) {
  struct Case {
    unsigned steady;
    bool mayTake;
    int victim;  // index of the object destroyed; -1: none, the requester gets nothing
  } cases[] = {{2, true, 0}, {1, false, 0}, {2, false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "steady " << c.steady << " mayTake " << c.mayTake);
    evaluation = GXPtr<FakeEvaluation>::Adopt(new FakeEvaluation());
    const std::string name = "P" + std::to_string(c.steady) + std::to_string(c.mayTake);
    IGXObjectPool* pool = MakePool(Settings(2, c.steady, 0), name);
    GXPtr<Requestor> a = Want("a");
    GXPtr<IGXPoolObject> o0 = Reserve(pool, a.get()), o1 = Reserve(pool, a.get());
    pool->ReturnObject(o0.get());
    pool->ReturnObject(o1.get());
    HRESULT hr;
    GXPtr<IGXPoolObject> got = Reserve(pool, Want("b", -1, c.mayTake).get(), &hr);
    if (c.victim < 0) {
      EXPECT_EQ(hr, GXE_NOTAVAILABLE);
      EXPECT_TRUE(evaluation->Released().empty());
    } else {
      ASSERT_TRUE(got);
      EXPECT_EQ(IdOf(got.get()), 3);
      EXPECT_EQ(evaluation->Released(), std::vector<int>{IdOf((c.victim == 0 ? o0 : o1).get())});
      EXPECT_EQ(Logged(GXM_POOL_STOLEN), 1u);
    }
    EXPECT_EQ(Total(pool), 2u);
    log->Clear();
  }
}

TEST_F(PoolReserveTest, FailedInitLeavesTheObjectDirtyForTheMonitor) {
  IGXObjectPool* pool = MakePool(Settings(2, 0, 0, 3600));
  GXPtr<Requestor> a = Want("a");
  GXPtr<IGXPoolObject> o = Reserve(pool, a.get());
  pool->ReturnObject(o.get());
  evaluation->failInit = true;
  HRESULT hr;
  EXPECT_FALSE(Reserve(pool, a.get(), &hr));
  EXPECT_EQ(hr, GXE_NOTAVAILABLE);
  EXPECT_TRUE(static_cast<TestObject*>(o.get())->dirty);
  EXPECT_EQ(Reserved(pool), 0u);
  EXPECT_EQ(Total(pool), 1u);
  EXPECT_EQ(Logged(GXM_POOL_INIT_FAILED), 1u);

  Impl(pool)->Algorithm()->LowerPoolLevel(Impl(pool));
  EXPECT_EQ(Total(pool), 0u);
  EXPECT_EQ(evaluation->Released(), std::vector<int>{IdOf(o.get())});
  EXPECT_EQ(Logged(GXM_POOL_IDLE_DIRTY), 1u);
}

// Whatever step of the evaluation fails, no element stays reserved and the
// requester gets GXE_NOTAVAILABLE.
TEST_F(PoolReserveTest, FailuresOfTheEvaluationLeaveNothingReserved) {
  struct Case {
    std::atomic<bool> FakeEvaluation::*flag;
    unsigned long total;  // elements left (dirty ones stay for the monitor)
    unsigned long message;
  } cases[] = {
      {&FakeEvaluation::failCreate, 0, GXM_POOL_CREATE_FAILED},
      {&FakeEvaluation::failInit, 1, GXM_POOL_INIT_FAILED},
      {&FakeEvaluation::failHint, 0, GXM_POOL_NO_HINT},
  };
  int n = 0;
  for (const Case& c : cases) {
    evaluation = GXPtr<FakeEvaluation>::Adopt(new FakeEvaluation());
    IGXObjectPool* pool = MakePool(Settings(2, 0, 0), "P" + std::to_string(n++));
    (evaluation.get()->*c.flag) = true;
    HRESULT hr;
    EXPECT_FALSE(Reserve(pool, Want("a").get(), &hr));
    EXPECT_EQ(hr, GXE_NOTAVAILABLE);
    EXPECT_EQ(Reserved(pool), 0u);
    EXPECT_EQ(Total(pool), c.total);
    EXPECT_EQ(Logged(c.message), 1u) << std::hex << c.message;
    log->Clear();
  }
}

TEST_F(PoolReserveTest, DirtyAndUnmatchedObjectsAreSkipped) {
  IGXObjectPool* pool = MakePool(Settings(3, 3, 0));
  GXPtr<Requestor> a = Want("a");
  GXPtr<IGXPoolObject> o1 = Reserve(pool, a.get()), o2 = Reserve(pool, a.get());
  pool->ReturnObject(o1.get());
  pool->ReturnObject(o2.get());
  o1->SetPoolObjectDirty();
  evaluation->failMatch = true;  // o2: the match fails and is logged
  GXPtr<IGXPoolObject> got = Reserve(pool, a.get());
  EXPECT_EQ(IdOf(got.get()), 3);
  EXPECT_EQ(Logged(GXM_POOL_MATCH_FAILED), 1u);
  EXPECT_EQ(evaluation->matches, 1);  // the dirty one is never asked
}

// The evaluation may write 512 bytes without a terminator: the hint is cut
// at 511.
TEST_F(PoolReserveTest, HintIsCutAt511Characters) {
  IGXObjectPool* pool = MakePool(Settings(1, 1, 0));
  evaluation->writeFullHint = true;
  GXPtr<IGXPoolObject> o = Reserve(pool, Want("").get());
  ASSERT_TRUE(o);
  void* raw = nullptr;
  o->GetPoolElement(&raw);
  char hint[GX_POOL_HINT_SIZE + 8];
  static_cast<IGXPoolElement*>(raw)->ElemGetHint(hint, sizeof hint);
  EXPECT_EQ(std::string(hint), std::string(GX_POOL_HINT_SIZE - 1, 'h'));
}

TEST_F(PoolReserveTest, WaitingRunsAtPriority99AndRestoresIt) {
  probe->watchedSeconds = 7;  // the requester's slice, not the monitor's
  IGXObjectPool* pool = MakePool(Settings(1, 1, 7));
  GXPtr<IGXPoolObject> held = Reserve(pool, Want("a").get());
  std::atomic<unsigned long> after{1234};
  std::thread waiter([&] {
    GXPtr<IGXThread> self;
    threads->GetCurrentThread(self.put());
    self->SetPriority(5);
    GXPtr<IGXPoolObject> none = Reserve(pool, Want("a").get());
    unsigned long p = 0;
    self->GetPriority(&p);
    after = p;
  });
  ASSERT_TRUE(Queued(pool, 1));
  Advance(7);
  waiter.join();
  EXPECT_EQ(probe->prioritySeen, GX_POOL_WAIT_PRIORITY);
  EXPECT_EQ(after, 5u);
}

}  // namespace
