// Requests: the state table, steps on suspension, accessors, notification
// clients, and a queue that refuses a request.
#include "req_test_support.h"

using namespace reqtest;

namespace {

// Each test gets its own context, module and manager, so the suspended count starts at 0 and a
// queued request stays at 3 until the test itself calls TakeForRun.
class RequestStates : public ::testing::Test {
 protected:
  void SetUp() override {
    module = StartModule(ctx.context.get());
    manager = NamedManager(module.get());  // has a queue, never started: no thread takes anything
  }

  // A new request brought into `state` the way the pipeline brings it there.
  GXPtr<GXRequestAdmin> InState(unsigned long state, IGXObject* step = nullptr) {
    // A new request is already in state 1, so that value has no case below; the closing StateOf
    // check covers it.
    GXPtr<GXRequestAdmin> request = NewRequest(manager.get(), step);
    switch (state) {
      case GXREQ_STATE_IDLE: EXPECT_EQ(request->SetState(0), GX_OK); break;
      case GXREQ_STATE_QUEUED: EXPECT_EQ(request->SetState(3), GX_OK); break;
      case GXREQ_STATE_SUSPENDED: EXPECT_EQ(request->SetState(4), GX_OK); break;
      case GXREQ_STATE_RUNNING:
        // State 2 cannot be set through SetState (1 to 2 is refused), so a running request is
        // queued first and then taken with the calling thread as its thread.
        EXPECT_EQ(request->SetState(3), GX_OK);
        EXPECT_TRUE(request->TakeForRun(Self().get()));
        break;
    }
    EXPECT_EQ(StateOf(request.get()), state);
    return request;
  }
  GXPtr<IGXThread> Self() {
    GXPtr<IGXThread> self;
    ctx.threads->GetCurrentThread(self.put());
    return self;
  }
  // The count is signed, so a request counted down twice would show up as -1 instead of passing
  // for 0.
  int32_t Suspended() { return Statistic(static_cast<IGXRequestMgr*>(manager.get()), ctx.context.get(), 40); }

  // Members are destroyed in reverse order: the manager and module pointers are released while the
  // context and the configuration still exist.
  ConfigFile config;
  TestContext ctx;
  GXPtr<GXReqModule> module;
  GXPtr<GXReqMgr> manager;
};

TEST_F(RequestStates, ChangesFollowTheStateTable) {
  struct Case {
    unsigned long from, to;
    HRESULT result;
    unsigned long after;
  };
  // A refused row must leave the state alone: {3, 4} queues a request, gets GXE_REQ_NOTALLOWED and
  // still finds 3. Known states that cannot be reached from here (1 to 2) give NOTALLOWED, while
  // numbers outside the table (5, 7) give BADSTATE. Nothing leads out of 0, and 1 to 1 succeeds
  // without effect.
  const Case cases[] = {
      {1, 3, GX_OK, 3}, {2, 3, GX_OK, 3}, {4, 3, GX_OK, 3}, {0, 3, GXE_REQ_NOTALLOWED, 0},
      {1, 4, GX_OK, 4}, {2, 4, GX_OK, 4}, {3, 4, GXE_REQ_NOTALLOWED, 3}, {0, 4, GXE_REQ_NOTALLOWED, 0},
      {1, 0, GX_OK, 0}, {3, 0, GX_OK, 0}, {4, 0, GX_OK, 0}, {2, 0, GX_OK, 0},
      {1, 1, GX_OK, 1}, {1, 2, GXE_REQ_NOTALLOWED, 1}, {3, 1, GXE_REQ_NOTALLOWED, 3},
      {1, 7, GXE_REQ_BADSTATE, 1}, {4, 5, GXE_REQ_BADSTATE, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
    GXPtr<GXRequestAdmin> request = InState(c.from);
    EXPECT_EQ(request->SetState(c.to), c.result);
    EXPECT_EQ(StateOf(request.get()), c.after);
    // Only the rows starting at 2 had a thread to lose, through TakeForRun in InState; for the
    // others this checks that none appeared. Rows that end in 1 are skipped.
    if (c.to != c.from && (c.after == 3 || c.after == 4 || c.after == 0)) {
      GXPtr<IGXObject> thread;
      request->GetThread(thread.put());
      EXPECT_FALSE(thread) << "a state change detaches the thread";
    }
    // Rows such as {1, 4} and {4, 5} end suspended, and this Kill is what counts them down. {4, 3}
    // and {4, 0} were counted down by the change itself and must not be counted again here.
    request->Kill(0);
  }
  EXPECT_EQ(Suspended(), 0) << "suspended requests were counted down again";
}

TEST_F(RequestStates, SuspendingMovesTheStepOnAndIsCounted) {
  auto steps = Chain(2);
  GXPtr<GXRequestAdmin> request = InState(GXREQ_STATE_RUNNING, steps[0].get());
  // Suspending from the running state advances the request from steps[0] to steps[1], so that it
  // resumes with the next step rather than repeating the one that suspended it.
  ASSERT_EQ(request->SetState(4), GX_OK);
  EXPECT_EQ(request->Step().get(), static_cast<IGXObject*>(steps[1].get()));
  EXPECT_EQ(Suspended(), 1);

  ASSERT_EQ(request->SetState(3), GX_OK);
  EXPECT_EQ(Suspended(), 0);
  // The request has to be taken again before the next suspension, because 3 to 4 is refused.
  EXPECT_TRUE(request->TakeForRun(Self().get()));
  ASSERT_EQ(request->SetState(4), GX_OK);
  EXPECT_FALSE(request->Step()) << "the last step has no successor";

  request->Kill(0);
  EXPECT_EQ(Suspended(), 0) << "killing a suspended request counts it down";
}

TEST_F(RequestStates, AccessorsAndTheirNullPointers) {
  GXPtr<GXRequestAdmin> request = NewRequest(manager.get());
  // GetStep and GetDataIn answer a null pointer with GXE_NOTAVAILABLE, the three getters after
  // them with GXE_POINTER.
  EXPECT_EQ(request->GetStep(nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(request->GetDataIn(nullptr), GXE_NOTAVAILABLE);
  EXPECT_EQ(request->GetThread(nullptr), GXE_POINTER);
  EXPECT_EQ(request->GetState(nullptr), GXE_POINTER);
  EXPECT_EQ(request->GetID(nullptr), GXE_POINTER);

  GXPtr<IGXRequest> face;
  ASSERT_EQ(request->QueryInterface(IID_IGXRequest, face.put_void()), GX_OK);
  const GUID classId = GX_GUID(0x11112222, 0x3333, 0x4444, 1, 2, 3, 4, 5, 6, 7, 8);
  EXPECT_EQ(face->SetCLSID(classId), GX_OK);
  // Starts as a different GUID, so a getter that returned GX_OK without writing would fail the
  // comparison.
  GUID read = IID_INULL;
  EXPECT_EQ(face->GetCLSID(&read), GX_OK);
  EXPECT_EQ(read, classId);

  auto list = NewList();
  EXPECT_EQ(face->SetDataOut(list.get()), GX_OK);
  GXPtr<IGXObject> out;
  EXPECT_EQ(face->GetDataOut(out.put()), GX_OK);
  EXPECT_EQ(out.get(), static_cast<IGXObject*>(list.get()));

  GXPtr<IGXObject> owner;
  EXPECT_EQ(face->GetManager(owner.put()), GX_OK);
  // The pointers are compared by address, so the cast goes through IGXRequestMgr to select the
  // same IGXObject base that GetManager hands out.
  EXPECT_EQ(owner.get(), static_cast<IGXObject*>(static_cast<IGXRequestMgr*>(manager.get())));
  request->Kill(0);
  // GetManager still returns GX_OK after the kill and clears the pointer, so a caller must test
  // the pointer, not the result.
  EXPECT_EQ(face->GetManager(owner.put()), GX_OK);
  EXPECT_FALSE(owner) << "a killed request has no manager";
  EXPECT_EQ(StateOf(request.get()), 0u);
}

TEST_F(RequestStates, ClientsHearNewestFirstAndMayComeAndGoWhileNotified) {
  GXPtr<GXRequestAdmin> request = NewRequest(manager.get());
  GXPtr<IGXNotifySource> source;
  ASSERT_EQ(request->QueryInterface(IID_IGXNotifySource, source.put_void()), GX_OK);

  unsigned long a = 0, b = 0, self = 0;
  // Created before the callback that registers it, since the lambda captures it by reference.
  GXPtr<NotifyRecorder> late = GXPtr<NotifyRecorder>::Adopt(new NotifyRecorder());
  GXPtr<NotifyRecorder> first = Listen(request.get(), 100, &a);
  GXPtr<NotifyRecorder> second = Listen(request.get(), 200, &b);
  // The newest client: on its first notification it removes `second` (not
  // yet called), adds `late` and removes itself.
  bool once = true;
  GXPtr<NotifyRecorder> newest = Listen(request.get(), 300, &self, [&] {
    // Without this guard, a further call would add `late` a second time.
    if (!once) return;
    once = false;
    source->DelNotify(b);
    unsigned long cookie = 0;
    source->AddNotify(late.get(), 0, 0, 400, &cookie);
    source->DelNotify(self);
  });
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(self, 3u);

  // The order is 300, 200, 100. Client 300 removes 200 before its turn and adds 400, which has to
  // wait for the next notification; 100 is still reached although the list changed on the way.
  request->NotifyClients(GXREQ_END_DONE, 0, 0);
  using Heard = std::vector<std::pair<unsigned long, unsigned long>>;
  EXPECT_EQ(newest->Heard(), (Heard{{0x40003, 300}}));
  EXPECT_TRUE(second->Heard().empty()) << "removed before its turn";
  EXPECT_EQ(first->Heard(), (Heard{{0x40003, 100}}));
  EXPECT_TRUE(late->Heard().empty()) << "added during the notification";

  // Now only 400 and 100 are registered: `first` reaches two notifications, and `newest` stays at
  // one because it removed itself.
  request->NotifyClients(GXREQ_END_STEP5, 0, 0);
  EXPECT_EQ(late->Heard(), (Heard{{0x40005, 400}}));
  EXPECT_EQ(first->Heard().size(), 2u);
  EXPECT_EQ(newest->Heard().size(), 1u);
  request->Kill(0);
}

TEST_F(RequestStates, AddNotifyRefusesBadArgumentsAndDelNotifyIgnoresUnknownCookies) {
  GXPtr<GXRequestAdmin> request = NewRequest(manager.get());
  auto client = GXPtr<NotifyRecorder>::Adopt(new NotifyRecorder());
  // A nonzero start value shows that AddNotify clears the cookie even when it refuses the client.
  unsigned long cookie = 77;
  EXPECT_EQ(request->AddNotify(client.get(), 1, 0, 0, &cookie), GXE_NONZERO_ARG);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(request->AddNotify(nullptr, 0, 0, 0, &cookie), GXE_POINTER);
  // An unknown cookie also gives GX_OK, so the result does not tell whether a client was removed.
  EXPECT_EQ(request->DelNotify(42), GX_OK);
  request->NotifyClients(GXREQ_END_FAILED, 0, 0);
  EXPECT_TRUE(client->Heard().empty());
  request->Kill(0);
}

// A queue that takes nothing.
class RefusingQueue final : public IGXQueue {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXQueue, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT AddHead(IGXObject*) override { return GXE_OUTOFMEMORY; }
  HRESULT AddTail(IGXObject*) override { return GXE_OUTOFMEMORY; }
  // An empty queue is reported as GX_OK with a null object, not as an error.
  HRESULT GetHead(unsigned long, unsigned long, IGXObject** out) override {
    *out = nullptr;
    return GX_OK;
  }
  HRESULT Count(unsigned long* out) override {
    *out = 0;
    return GX_OK;
  }

 private:
  // Being private, the destructor rules out instances on the stack; the test creates the queue
  // with new and hands it to Adopt.
  ~RefusingQueue() = default;
  GXBasic m_ref;
};

TEST_F(RequestStates, AQueueThatRefusesTheRequestIsReportedAndTheRequestStaysWhereItWas) {
  GXPtr<GXRequestAdmin> fresh = NewRequest(manager.get());
  // These two must reach their states before the queue is replaced, because InState queues a
  // request on its way to running.
  GXPtr<GXRequestAdmin> suspended = InState(GXREQ_STATE_SUSPENDED);
  GXPtr<GXRequestAdmin> running = InState(GXREQ_STATE_RUNNING);

  GXPtr<IGXQueueClient> holder;
  ASSERT_EQ(manager->QueryInterface(IID_IGXQueueClient, holder.put_void()), GX_OK);
  auto refusing = GXPtr<RefusingQueue>::Adopt(new RefusingQueue());
  ASSERT_EQ(holder->SetObject(refusing.get()), GX_OK);

  // The queue's own error code comes back from SetState, and each request keeps its former state:
  // 1, 4 and 2.
  EXPECT_EQ(fresh->SetState(3), GXE_OUTOFMEMORY);
  EXPECT_EQ(StateOf(fresh.get()), 1u);
  EXPECT_EQ(suspended->SetState(3), GXE_OUTOFMEMORY);
  EXPECT_EQ(StateOf(suspended.get()), 4u);
  EXPECT_EQ(Suspended(), 1) << "still counted as suspended";
  EXPECT_EQ(running->SetState(3), GXE_OUTOFMEMORY);
  EXPECT_EQ(StateOf(running.get()), 2u);
  EXPECT_TRUE(running->IsThreadAssigned(Self().get())) << "the running thread keeps it";

  for (auto* r : {fresh.get(), suspended.get(), running.get()}) r->Kill(0);
}

TEST_F(RequestStates, AManagerWithoutQueueCannotQueue) {
  GXPtr<IGXObject> bare;
  ASSERT_EQ(module->CreateReqMgr(bare.put()), GX_OK);  // no services: no thread service, no queue
  // `bare` holds the reference; this is a plain pointer into the same object and must not outlive
  // it.
  auto* bareManager = static_cast<GXReqMgr*>(static_cast<IGXRequestMgr*>(bare.get()));
  GXPtr<GXRequestAdmin> request = NewRequest(bareManager);
  EXPECT_EQ(request->SetState(3), GXE_REQ_NOQUEUE);
  EXPECT_EQ(StateOf(request.get()), 1u);
  request->Kill(0);
}

}  // namespace
