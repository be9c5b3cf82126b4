// Handler threads: nothing before Startup, ThreadMin at Startup, growth to
// ThreadMax under load, StepMax, how step results end a request, suspension
// and resumption, the manager's callback, and the hand-off to a waiting thread.
#include "req_test_support.h"
#include "wait_queue.h"

using namespace reqtest;

namespace {

// Exercises a request manager's handler threads end to end: how many there are, what they run, and
// what the client hears when a request ends. A test writes its configuration, gets a manager on
// the fixture's module, links steps into a chain, and queues a request that has a listener. Gates
// park threads inside a step or a wait, so counts can be compared while nothing moves. The later
// tests go through the run-here interface instead, where a caller takes a request and runs its
// steps itself, sharing the thread limit with the handler threads. What is expected to happen on
// another thread is awaited, not read at once.
class HandlerThreads : public ::testing::Test {
 protected:
  // The file is written first because the manager picks its settings up from it. The module starts
  // with the first call only; a later call rewrites the file and makes a further manager on the
  // same module.
  GXPtr<GXReqMgr> Manager(const std::string& reqLines, const char* name = "TestReqMgr",
                          IGXReqMgrCB* callback = nullptr) {
    config.Write(ReqSection(reqLines));
    if (!module) module = StartModule(ctx.context.get());
    return NamedManager(module.get(), name, callback);
  }
  int32_t Stat(GXReqMgr* manager, uint16_t id) {
    return Statistic(static_cast<IGXRequestMgr*>(manager), ctx.context.get(), id);
  }
  // A new request on `step`, queued, with a client listening.
  std::pair<GXPtr<GXRequestAdmin>, GXPtr<NotifyRecorder>> Queued(GXReqMgr* manager, IGXObject* step) {
    // The client must listen before the request is queued: on a started manager a handler thread
    // could otherwise end the request before anyone hears it.
    GXPtr<GXRequestAdmin> request = NewRequest(manager, step);
    GXPtr<NotifyRecorder> client = Listen(request.get());
    // A fatal ASSERT cannot stand in a function that returns a value, hence EXPECT; the pair is
    // returned even if queueing failed.
    EXPECT_EQ(request->SetState(3), GX_OK);
    return {request, client};
  }

  // Members are destroyed in reverse order, so the module reference is dropped before the context
  // it was started in, and the configuration file goes last.
  ConfigFile config;
  TestContext ctx;
  GXPtr<GXReqModule> module;
};

TEST_F(HandlerThreads, NoneBeforeStartupThenThreadMinAndOnDemandUpToThreadMax) {
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 2\nThreadMax = 4\n");
  Gate gate;
  auto step = Chain(1, [&](IGXRequest*) { gate.Pass(); return GX_OK; });
  std::vector<std::pair<GXPtr<GXRequestAdmin>, GXPtr<NotifyRecorder>>> requests;
  // All requests share one step object, so its run counter adds up over them. Three requests for
  // two threads leave one over.
  for (int i = 0; i < 3; ++i) requests.push_back(Queued(manager.get(), step[0].get()));
  EXPECT_EQ(manager->ThreadCount(), 0u) << "no thread before Startup";
  EXPECT_EQ(Stat(manager.get(), 50), 3);

  ASSERT_EQ(manager->Startup(), GX_OK);
  EXPECT_EQ(manager->ThreadCount(), 2u);
  // Both threads have to be inside the step before the queue count means anything; they stay there
  // until the gate opens.
  ASSERT_TRUE(gate.AwaitEntered(2));
  EXPECT_TRUE(Eventually([&] { return Stat(manager.get(), 50) == 1; })) << "the third waits for a thread";

  // Four more make seven requests. Two threads are held, so two of the new requests bring a thread
  // each, and then ThreadMax 4 stops the growth: four at the gate, 7 - 4 = 3 still queued.
  for (int i = 0; i < 4; ++i) requests.push_back(Queued(manager.get(), step[0].get()));
  // Read without waiting, so the thread must have been added within the call that queued the
  // request.
  EXPECT_EQ(manager->ThreadCount(), 4u) << "one more per queued request while needed, up to ThreadMax";
  ASSERT_TRUE(gate.AwaitEntered(4));
  EXPECT_EQ(Stat(manager.get(), 70), 4);
  EXPECT_EQ(Stat(manager.get(), 50), 3);
  // Two records from Startup and two from the growth under load; reaching the limit adds none.
  EXPECT_EQ(ctx.log->RecordsOf(GXMSG_REQ_THREAD_ADDED).size(), 4u);

  gate.Open();
  for (auto& [request, client] : requests) {
    EXPECT_EQ(client->AwaitKind(), 0x40003u);
    request->Kill(0);
  }
  // Threads that have run out of work stay: the count does not fall back to ThreadMin here.
  EXPECT_EQ(manager->ThreadCount(), 4u);
  EXPECT_EQ(step[0]->runs.load(), 7);
}

TEST_F(HandlerThreads, StepMaxLimitsTheStepsOfOneTurn) {
  // kind is the notification the client must hear, runs the total over the whole chain, and
  // stepMaxError whether the request must carry the step limit's error afterwards.
  struct Case {
    int stepMax, chain, runs;
    unsigned long kind;
    bool stepMaxError;
  };
  const Case cases[] = {
      {3, 4, 3, 0x40001, true},   // a step left after StepMax steps: failed
      {3, 3, 3, 0x40003, false},  // the chain ends exactly at the limit: done
      {0, 2, 0, 0x40001, true},   // StepMax 0: fails at once
      {0, 0, 0, 0x40003, false},  // nothing to run
  };
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\n");
  ASSERT_NE(module->MsgDB(), nullptr) << "gxreq is installed";
  ASSERT_EQ(manager->Startup(), GX_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "StepMax " << c.stepMax << ", chain " << c.chain);
    // The limit is changed on the running manager, which has to honour it from the next request
    // on. Each case waits for its end before the next one stores a new value, so cases cannot mix.
    manager->Settings().stepMax.store(c.stepMax);
    auto steps = Chain(c.chain);
    auto out = NewList();
    // A chain of 0 gives an empty vector, so the request gets no first step at all. That is the
    // case that must succeed even with StepMax 0.
    GXPtr<GXRequestAdmin> request = NewRequest(manager.get(), steps.empty() ? nullptr : steps[0].get(),
                                               nullptr, out.get());
    GXPtr<NotifyRecorder> client = Listen(request.get());
    ASSERT_EQ(request->SetState(3), GX_OK);
    EXPECT_EQ(client->AwaitKind(), c.kind);
    // With StepMax 3 and a chain of 4 the counters read 1, 1, 1, 0, which add up to 3.
    int runs = 0;
    for (auto& s : steps) runs += s->runs.load();
    EXPECT_EQ(runs, c.runs);
    HRESULT code = 0;
    std::string text;
    // GX_OK here means that an error was found on the request, so the successful cases expect any
    // other result.
    const bool recorded = GXReqGetError(request->Face(), &code, &text) == GX_OK;
    EXPECT_EQ(recorded, c.stepMaxError);
    if (recorded) {
      EXPECT_EQ(code, 0x8024000Du);
      // The text is looked up in the same message database the module uses, so the test does not
      // depend on its wording.
      const char* expected = "";
      module->MsgDB()->GetMessageText(GXMSG_REQ_STEPMAX, &expected);
      EXPECT_EQ(text, expected);
    }
    // A failed request returns to state 0 just as a finished one does; the outcome shows in the
    // notification and the error, not in the state.
    EXPECT_EQ(StateOf(request.get()), 0u);
    request->Kill(0);
  }
}

// A step object that is not a step.
class NotAStep final : public IGXObject {
 public:
  // The table leaves out any step interface, so the manager can find out only by asking that this
  // object cannot be run.
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

 private:
  ~NotAStep() = default;
  GXBasic m_ref;
};

TEST_F(HandlerThreads, AStepResultEndsTheRequestWithItsKind) {
  struct Case {
    HRESULT result;
    unsigned long kind;
  };
  // Result 5 gets a kind of its own. 0x80001234 has the failure bit set and 1 has not, yet both
  // must end as 0x40001: a result does not pass as success just because that bit is clear.
  const Case cases[] = {{5, 0x40005}, {0x80001234, 0x40001}, {1, 0x40001}};
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\n");
  ASSERT_EQ(manager->Startup(), GX_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.result);
    auto steps = Chain(2);
    // The first step of the chain is replaced by one with a chosen result. Its link to the second
    // step went with the old object, so it is set again on the next line; without it, the check
    // that the second step never ran would prove nothing.
    steps[0] = GXPtr<TestStep>::Adopt(new TestStep([&](IGXRequest*) { return c.result; }));
    steps[0]->NextStepInit(steps[1].get());
    auto [request, client] = Queued(manager.get(), steps[0].get());
    EXPECT_EQ(client->AwaitKind(), c.kind);
    EXPECT_EQ(steps[1]->runs.load(), 0);
    request->Kill(0);
  }
  auto notAStep = GXPtr<NotAStep>::Adopt(new NotAStep());
  auto [request, client] = Queued(manager.get(), notAStep.get());
  EXPECT_EQ(client->AwaitKind(), 0x40001u) << "an object that is no step fails the request";
  request->Kill(0);
}

TEST_F(HandlerThreads, ARequestSuspendedByItsStepResumesAtTheNextStep) {
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\n");
  ASSERT_EQ(manager->Startup(), GX_OK);
  // Declared before the step that captures it by reference and filled in afterwards. The step
  // reads it only when it runs, so the assignment has to come before SetState(3).
  GXPtr<GXRequestAdmin> request;
  auto steps = Chain(2);
  steps[0] = GXPtr<TestStep>::Adopt(new TestStep([&](IGXRequest*) { return request->SetState(4); }));
  steps[0]->NextStepInit(steps[1].get());
  request = NewRequest(manager.get(), steps[0].get());
  GXPtr<NotifyRecorder> client = Listen(request.get(), 9);

  ASSERT_EQ(request->SetState(3), GX_OK);
  ASSERT_TRUE(Eventually([&] { return StateOf(request.get()) == 4; }));
  // Once the suspension shows, the request already points at the second step. That is why queueing
  // it again does not repeat the first, as the run counts of 1 and 1 confirm below.
  EXPECT_EQ(request->Step().get(), static_cast<IGXObject*>(steps[1].get()));
  EXPECT_TRUE(client->Heard().empty()) << "a suspended request has not ended";
  EXPECT_EQ(Stat(manager.get(), 40), 1);

  ASSERT_EQ(request->SetState(3), GX_OK);
  EXPECT_EQ(client->AwaitKind(), 0x40003u);
  EXPECT_EQ(client->Heard().front().second, 9u) << "the client's own value";
  EXPECT_EQ(steps[0]->runs.load(), 1);
  EXPECT_EQ(steps[1]->runs.load(), 1);
  // Statistic 40 counted the request while it was suspended and drops back to 0. The ended request
  // then shows under 30 until Kill, which takes it from there and brings 20 to 1.
  EXPECT_EQ(Stat(manager.get(), 40), 0);
  EXPECT_EQ(Stat(manager.get(), 30), 1);
  request->Kill(0);
  EXPECT_EQ(Stat(manager.get(), 30), 0);
  EXPECT_EQ(Stat(manager.get(), 20), 1);
}

// A step that gives its request away (suspends or re-queues it) and then
// fails does not end it: the request belongs to whoever has it now.
TEST_F(HandlerThreads, AStepThatGaveItsRequestAwayAndFailedDoesNotEndIt) {
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\n");
  ASSERT_EQ(manager->Startup(), GX_OK);
  GXPtr<GXRequestAdmin> request;
  auto steps = Chain(2);
  // The step suspends its request and then reports failure. The state set first must win: the
  // failure belongs to a turn that no longer owns the request.
  steps[0] = GXPtr<TestStep>::Adopt(new TestStep([&](IGXRequest*) {
    request->SetState(4);
    return HRESULT{0x80001234};
  }));
  steps[0]->NextStepInit(steps[1].get());
  request = NewRequest(manager.get(), steps[0].get());
  GXPtr<NotifyRecorder> client = Listen(request.get(), 9);
  ASSERT_EQ(request->SetState(3), GX_OK);
  // The run count alone is not enough, since it does not tell that the suspension has taken place;
  // the state is awaited as well before the client is checked for silence.
  ASSERT_TRUE(Eventually([&] { return steps[0]->runs.load() == 1; }));
  ASSERT_TRUE(Eventually([&] { return StateOf(request.get()) == 4; }));
  EXPECT_TRUE(client->Heard().empty());
  EXPECT_EQ(Stat(manager.get(), 40), 1);
  // Queued again, the request goes on with the second step and ends as done, so the earlier
  // failure left nothing behind in it.
  ASSERT_EQ(request->SetState(3), GX_OK);
  EXPECT_EQ(client->AwaitKind(), 0x40003u);
  EXPECT_EQ(Stat(manager.get(), 40), 0);
  request->Kill(0);

  // Re-queued and failed: the next turn runs it to its end, once.
  std::atomic<int> turns{0};
  auto again = Chain(1);
  again[0] = GXPtr<TestStep>::Adopt(new TestStep([&](IGXRequest*) {
    // The first turn sees 0, queues the request again and fails; the second sees 1 and succeeds,
    // so turns ends at 2. Both returns spell out HRESULT because a lambda's return types must
    // agree.
    if (turns++ > 0) return HRESULT{GX_OK};
    request->SetState(3);
    return HRESULT{0x80001234};
  }));
  // The step captured the variable, not the request, so from here on it acts on this new one.
  request = NewRequest(manager.get(), again[0].get());
  client = Listen(request.get(), 9);
  ASSERT_EQ(request->SetState(3), GX_OK);
  EXPECT_EQ(client->AwaitKind(), 0x40003u);
  EXPECT_EQ(turns.load(), 2);
  // If the first turn's failure had ended the request, there would be a second notification, or
  // the awaited one would have been of the wrong kind.
  EXPECT_EQ(client->Heard().size(), 1u) << "no failure heard";
  request->Kill(0);
}

TEST_F(HandlerThreads, ARequestKilledWhileQueuedIsDropped) {
  // The manager is left unstarted, so that the first request is certain to be still in the queue
  // when it is killed.
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\n");
  auto steps = Chain(1);
  auto [request, client] = Queued(manager.get(), steps[0].get());
  request->Kill(0);
  // Both requests use the same step, so a count of 1 shows that the killed one was skipped and the
  // queue went on to the live one.
  auto [later, laterClient] = Queued(manager.get(), steps[0].get());
  ASSERT_EQ(manager->Startup(), GX_OK);
  EXPECT_EQ(laterClient->AwaitKind(), 0x40003u);
  EXPECT_EQ(steps[0]->runs.load(), 1) << "only the live request ran";
  EXPECT_TRUE(client->Heard().empty());
  later->Kill(0);
}

class CountingCallback final : public IGXReqMgrCB {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXReqMgrCB, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT ThreadInit() override {
    // Called on the handler threads, perhaps several at once, so the counter is atomic.
    ++inits;
    return GX_OK;
  }
  HRESULT ThreadRelease() override { return GX_OK; }
  std::atomic<int> inits{0};

 private:
  ~CountingCallback() = default;
  GXBasic m_ref;
};

TEST_F(HandlerThreads, EveryThreadOfTheXAManagerTellsItsCallback) {
  // Written directly, not through the fixture's helper, because this manager reads its settings
  // below a key of its own.
  config.Write(ReqSection("ThreadMin = 3\n", "ENG\\1\\REQ\\XAReqMgr"));
  module = StartModule(ctx.context.get());
  auto callback = GXPtr<CountingCallback>::Adopt(new CountingCallback());
  GXPtr<GXReqMgr> manager = NamedManager(module.get(), GX_XAREQMGR, callback.get());
  ASSERT_EQ(manager->Startup(), GX_OK);
  // Startup may return before its new threads have reached the callback, so the count is awaited.
  EXPECT_TRUE(Eventually([&] { return callback->inits.load() == 3; }));
}

TEST_F(HandlerThreads, ThreadDelStopsAtThreadMin) {
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\nThreadMax = 3\n");
  ASSERT_EQ(manager->Startup(), GX_OK);
  // Startup made one thread and ThreadMin is 1, so there is none to spare. The calls that follow
  // go 1, 2, 3, are refused a fourth, and come back to 2.
  EXPECT_EQ(manager->ThreadDel(), GXE_REQ_THREADMIN);
  ASSERT_EQ(manager->ThreadAdd(), GX_OK);
  ASSERT_EQ(manager->ThreadAdd(), GX_OK);
  EXPECT_EQ(manager->ThreadAdd(), GXE_REQ_THREADMAX);
  EXPECT_EQ(manager->ThreadDel(), GX_OK);
  EXPECT_EQ(manager->ThreadCount(), 2u);
  // Two deletions were asked for but one was refused, and the refused one must not be logged.
  EXPECT_EQ(ctx.log->RecordsOf(GXMSG_REQ_THREAD_DELETED).size(), 1u);
}

// A thread service whose Wait, once closed, holds a woken thread back before
// it returns: the thread has been handed a request but has not yet left the
// queue's wait.
class HeldWakeThreads final : public IGXModuleThread {
 public:
  explicit HeldWakeThreads(IGXModuleThread* real) : m_real(GXPtr<IGXModuleThread>::Share(real)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModuleThread, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT CreateThread(IGXThread** out, GXThreadProc proc, void* arg) override {
    return m_real->CreateThread(out, proc, arg);
  }
  HRESULT GetCurrentThread(IGXThread** out) override { return m_real->GetCurrentThread(out); }
  HRESULT Wait(unsigned long seconds, unsigned long* reason) override {
    // The real wait returns first and the gate comes after it. A thread at the gate has therefore
    // already been woken, while the queue's code has not yet regained control.
    HRESULT hr = m_real->Wait(seconds, reason);
    if (closed.load()) held.Pass();
    return hr;
  }
  HRESULT Sleep(unsigned long seconds, unsigned long r) override { return m_real->Sleep(seconds, r); }

  // Stays false while the test sets up, so threads wait and wake as usual. It is read after the
  // wake, so setting it also catches a thread that was already waiting.
  std::atomic<bool> closed{false};
  Gate held;

 private:
  ~HeldWakeThreads() = default;
  GXBasic m_ref;
  GXPtr<IGXModuleThread> m_real;
};

// The idle thread is handed the first request but is held before it wakes;
// the second request must get a thread of its own all the same, whichever
// queue the manager queues through.
TEST_F(HandlerThreads, AThreadHandedARequestNoLongerCountsAsIdle) {
  for (bool replaced : {false, true}) {
    SCOPED_TRACE(replaced ? "a queue registered in the manager's place" : "the manager's own queue");
    auto threads = GXPtr<HeldWakeThreads>::Adopt(new HeldWakeThreads(ctx.threads.get()));
    // Has to be in place before the manager is made, so that the manager's threads wait through
    // this wrapper.
    ctx.UseThreads(threads.get());
    GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\nThreadMax = 4\n");
    ASSERT_EQ(manager->Startup(), GX_OK);
    GXPtr<IGXQueue> queue = manager->Queue();
    // The concrete queue is needed for its waiter count, and it is fetched before a replacement
    // can stand in front of it.
    auto* own = dynamic_cast<GXWaitQueue*>(queue.get());
    ASSERT_NE(own, nullptr);
    // The thread must really be waiting; one still on its way could pick the first request up
    // without ever being woken, and the gate would stay empty.
    ASSERT_TRUE(Eventually([&] { return own->WaiterCount() == 1; }));
    if (replaced) {
      // The replacement passes calls on to the same queue in which the idle thread already waits,
      // so that thread can still be handed a request.
      auto forwarding = GXPtr<ForwardingQueue>::Adopt(new ForwardingQueue(queue.get()));
      ASSERT_EQ(manager->SetQueue(forwarding.get()), GX_OK);
    }

    threads->closed.store(true);
    auto steps = Chain(1);
    auto [first, firstClient] = Queued(manager.get(), steps[0].get());
    ASSERT_TRUE(threads->held.AwaitEntered(1)) << "the idle thread was handed the first request";
    auto [second, secondClient] = Queued(manager.get(), steps[0].get());
    // The gate is still shut and holds whatever comes out of a wait, so the second request ran on
    // a thread that did not. Counting the held thread as idle would have left this request queued.
    EXPECT_EQ(secondClient->AwaitKind(), 0x40003u);
    EXPECT_TRUE(firstClient->Heard().empty());

    threads->held.Open();
    EXPECT_EQ(firstClient->AwaitKind(), 0x40003u);
    first->Kill(0);
    second->Kill(0);
  }
}

}  // namespace

// --- a request run on the caller's own thread ---------------------------------

class RunHere : public HandlerThreads {
 protected:
  // The interface is asked for through QueryInterface, so the test also shows that the manager
  // offers it. On failure the pointer comes back empty.
  GXPtr<IGXRequestRunHere> Face(GXReqMgr* manager) {
    GXPtr<IGXRequestRunHere> face;
    EXPECT_EQ(manager->QueryInterface(IID_IGXRequestRunHere, face.put_void()), GX_OK);
    return face;
  }
};

TEST_F(RunHere, ATakenRequestRunsItsStepsOnTheCallersThreadToItsEnd) {
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 0\n");  // no handler thread could run it
  std::mutex mutex;
  std::vector<std::thread::id> ranOn;
  // Both steps share this function. The lock keeps the vector sound even if a step wrongly ran on
  // another thread, so the test would fail on the ids instead of racing.
  auto steps = Chain(2, [&](IGXRequest*) {
    std::lock_guard<std::mutex> hold(mutex);
    ranOn.push_back(std::this_thread::get_id());
    return GX_OK;
  });
  GXPtr<GXRequestAdmin> request = NewRequest(manager.get(), steps[0].get());
  GXPtr<NotifyRecorder> client = Listen(request.get());
  GXPtr<IGXRequestRunHere> here = Face(manager.get());
  ASSERT_EQ(here->Take(request.get()), GX_OK);
  EXPECT_EQ(StateOf(request.get()), GXREQ_STATE_RUNNING);
  EXPECT_EQ(here->Take(request.get()), GXE_NOTAVAILABLE) << "taken once";
  ASSERT_EQ(here->Run(request.get()), GX_OK);
  EXPECT_EQ(ranOn, std::vector<std::thread::id>(2, std::this_thread::get_id()));
  // Read directly, without awaiting: Run must have delivered the notification before it returned.
  ASSERT_EQ(client->Heard().size(), 1u) << "ended before Run returned";
  EXPECT_EQ(client->Heard()[0].first, 0x40003u);
  EXPECT_EQ(StateOf(request.get()), GXREQ_STATE_IDLE);
  EXPECT_EQ(manager->ThreadCount(), 0u);
  request->Kill(0);
}

TEST_F(RunHere, RequestsItCannotRunAreRefusedAndLeftAsTheyWere) {
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 0\n");
  // Uses the fixture's module, which exists only after the first Manager call above.
  GXPtr<GXReqMgr> other = NamedManager(module.get(), "OtherReqMgr");
  auto callback = GXPtr<CountingCallback>::Adopt(new CountingCallback());
  GXPtr<GXReqMgr> marked = NamedManager(module.get(), GX_XAREQMGR, callback.get());
  auto steps = Chain(1);
  GXPtr<GXRequestAdmin> queued = NewRequest(manager.get(), steps[0].get());
  ASSERT_EQ(queued->SetState(3), GX_OK);  // no thread before Startup: it stays queued
  GXPtr<GXRequestAdmin> ofOther = NewRequest(other.get(), steps[0].get());
  GXPtr<GXRequestAdmin> ofMarked = NewRequest(marked.get(), steps[0].get());
  struct Case {
    const char* what;
    GXReqMgr* asked;
    GXRequestAdmin* request;
    unsigned long stateAfter;
  };
  const Case cases[] = {
      {"already queued", manager.get(), queued.get(), GXREQ_STATE_QUEUED},
      {"another manager's", manager.get(), ofOther.get(), GXREQ_STATE_NEW},
      {"a manager whose threads its callback marks", marked.get(), ofMarked.get(), GXREQ_STATE_NEW},
      {"none", manager.get(), nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXPtr<IGXRequestRunHere> here = Face(c.asked);
    EXPECT_EQ(here->Take(c.request), GXE_NOTAVAILABLE);
    EXPECT_EQ(here->Run(c.request), GXE_REQ_NOTALLOWED) << "only a taken request runs";
    // RunUntilWait takes the request by itself, which is why it gives the refusal of Take and not
    // that of Run.
    EXPECT_EQ(here->RunUntilWait(c.request), GXE_NOTAVAILABLE);
    if (c.request) {
      EXPECT_EQ(StateOf(c.request), c.stateAfter);
    }
  }
  EXPECT_EQ(steps[0]->runs.load(), 0);
  for (GXRequestAdmin* r : {queued.get(), ofOther.get(), ofMarked.get()}) r->Kill(0);
}

TEST_F(RunHere, ARequestGivenAwayByItsStepOrNotRunGoesOnOnAHandlerThread) {
  // ThreadMin 1 has no effect until Startup further down, so nothing but the caller can run the
  // first step.
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\n");
  GXPtr<IGXRequestRunHere> here = Face(manager.get());
  // Suspended by its first step: Run returns, the next step runs on a
  // handler thread once it is queued again.
  std::thread::id secondRanOn;
  GXPtr<GXRequestAdmin> request;
  auto steps = Chain(2);
  steps[0] = GXPtr<TestStep>::Adopt(new TestStep([&](IGXRequest*) { return request->SetState(4); }));
  steps[1] = GXPtr<TestStep>::Adopt(new TestStep([&](IGXRequest*) {
    secondRanOn = std::this_thread::get_id();
    return GX_OK;
  }));
  steps[0]->NextStepInit(steps[1].get());
  request = NewRequest(manager.get(), steps[0].get());
  GXPtr<NotifyRecorder> client = Listen(request.get());
  ASSERT_EQ(here->Take(request.get()), GX_OK);
  // GX_OK although the request has not ended: Run is finished with it as soon as a step has
  // suspended it.
  ASSERT_EQ(here->Run(request.get()), GX_OK);
  EXPECT_EQ(StateOf(request.get()), GXREQ_STATE_SUSPENDED);
  EXPECT_EQ(steps[1]->runs.load(), 0);
  EXPECT_TRUE(client->Heard().empty());
  ASSERT_EQ(manager->Startup(), GX_OK);
  ASSERT_EQ(request->SetState(3), GX_OK);
  EXPECT_EQ(client->AwaitKind(), 0x40003u);
  // The id was written before the request ended and is read only after the end was heard, so it
  // needs no lock.
  EXPECT_NE(secondRanOn, std::this_thread::get_id());
  request->Kill(0);

  // Taken, then queued instead of run (its caller could not stay): a
  // handler thread runs it.
  auto one = Chain(1);
  GXPtr<GXRequestAdmin> queued = NewRequest(manager.get(), one[0].get());
  GXPtr<NotifyRecorder> heard = Listen(queued.get());
  ASSERT_EQ(here->Take(queued.get()), GX_OK);
  ASSERT_EQ(queued->SetState(3), GX_OK);
  EXPECT_EQ(heard->AwaitKind(), 0x40003u);
  EXPECT_EQ(one[0]->runs.load(), 1);
  EXPECT_EQ(here->Run(queued.get()), GXE_REQ_NOTALLOWED) << "no longer the caller's";
  queued->Kill(0);
}

// A caller that must not wait runs the steps that say they do not, and
// hands the request to a handler thread at the first that may or says
// nothing; with every thread place taken too, since it takes none.
TEST_F(RunHere, UntilWaitRunsTheStepsThatDoNotWaitHereAndQueuesAtTheFirstThatMay) {
  // The single handler thread fills ThreadMax, so no place is left for a caller that would need
  // one.
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\nThreadMax = 1\n");
  ASSERT_EQ(manager->Startup(), GX_OK);
  GXPtr<IGXRequestRunHere> here = Face(manager.get());
  enum Says { kNoWait, kWaits, kNothing };
  const struct {
    const char* what;
    std::vector<Says> says;
    size_t runHere;  // the first steps, run on the caller's thread
  } cases[] = {
      {"none waits", {kNoWait, kNoWait}, 2},
      {"the second waits", {kNoWait, kWaits, kNoWait}, 1},
      {"the first says nothing", {kNothing, kNoWait}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::mutex mutex;
    std::vector<std::thread::id> ranOn;
    auto steps = Chain(static_cast<int>(c.says.size()), [&](IGXRequest*) {
      std::lock_guard<std::mutex> hold(mutex);
      ranOn.push_back(std::this_thread::get_id());
      return GX_OK;
    });
    // A step that says nothing is left untouched, which must count as one that may wait.
    for (size_t i = 0; i < c.says.size(); ++i)
      if (c.says[i] != kNothing) steps[i]->SayWaits(c.says[i] == kWaits);
    GXPtr<GXRequestAdmin> request = NewRequest(manager.get(), steps[0].get());
    GXPtr<NotifyRecorder> client = Listen(request.get());
    ASSERT_EQ(here->RunUntilWait(request.get()), GX_OK);
    if (c.runHere == c.says.size()) {
      EXPECT_EQ(client->Heard().size(), 1u) << "ended before it returned";
    }
    EXPECT_EQ(client->AwaitKind(), 0x40003u);
    std::lock_guard<std::mutex> hold(mutex);
    ASSERT_EQ(ranOn.size(), c.says.size());
    // For a chain of no wait, waits, no wait only step 0 runs here. Step 2 would not wait either,
    // but the request has been handed over by then and does not come back to the caller.
    for (size_t i = 0; i < ranOn.size(); ++i)
      EXPECT_EQ(ranOn[i] == std::this_thread::get_id(), i < c.runHere) << "step " << i;
    EXPECT_EQ(manager->ThreadCount(), 1u) << "the caller took no thread place";
    request->Kill(0);
  }
  manager->Shutdown();
}

// A caller running a request is one of the manager's threads: at ThreadMax
// the next request cannot be taken and waits queued, and the caller's end
// gives the queued one a handler thread rather than leaving it stranded,
// in the manager's own queue as in another one set as its queue.
TEST_F(RunHere, ACallerRunningARequestCountsAsAHandlerThreadUpToThreadMax) {
  const struct {
    const char* what;
    const char* manager;
    bool ownQueue;
  } cases[] = {{"its own queue", "TestReqMgr", true}, {"another queue", "OtherQueueReqMgr", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GXPtr<GXReqMgr> manager = Manager("ThreadMin = 0\nThreadMax = 1\n", c.manager);
    if (!c.ownQueue) {
      // The other queue is set before Startup, so no handler thread can be waiting in the one it
      // replaces.
      GXPtr<IGXModuleThread> threads = manager->ThreadMod();
      auto other = GXPtr<GXWaitQueue>::Adopt(new GXWaitQueue(threads.get(), nullptr));
      ASSERT_EQ(manager->SetQueue(other.get()), GX_OK);
    }
    ASSERT_EQ(manager->Startup(), GX_OK);
    GXPtr<IGXRequestRunHere> here = Face(manager.get());
    Gate gate;
    std::atomic<int> running{0}, most{0};
    auto steps = Chain(1, [&](IGXRequest*) {
      int now = ++running;
      // Keeps the highest number of steps seen running at once. A failed exchange reloads seen, so
      // the loop ends as soon as another thread has stored an equal or higher value.
      for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
      }
      gate.Pass();
      --running;
      return GX_OK;
    });
    GXPtr<GXRequestAdmin> first = NewRequest(manager.get(), steps[0].get());
    GXPtr<GXRequestAdmin> second = NewRequest(manager.get(), steps[0].get());
    GXPtr<NotifyRecorder> firstHeard = Listen(first.get()), secondHeard = Listen(second.get());
    // Run blocks at the gate, so the caller needs a thread of its own while the test looks on.
    std::thread caller([&] {
      ASSERT_EQ(here->Take(first.get()), GX_OK);
      here->Run(first.get());
    });
    ASSERT_TRUE(gate.AwaitEntered(1));
    EXPECT_EQ(Stat(manager.get(), 70), 1) << "the caller is counted as a handler thread";
    EXPECT_EQ(here->Take(second.get()), GXE_REQ_THREADMAX);
    EXPECT_EQ(StateOf(second.get()), GXREQ_STATE_NEW) << "left as it was";
    ASSERT_EQ(second->SetState(3), GX_OK);
    EXPECT_EQ(manager->ThreadCount(), 1u) << "no handler thread beyond ThreadMax";
    // Gives a handler thread that should not exist time to reach the gate; the entry count would
    // then read 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(gate.Entered(), 1) << "the queued request waits";
    gate.Open();
    caller.join();
    EXPECT_EQ(firstHeard->AwaitKind(), 0x40003u);
    EXPECT_EQ(secondHeard->AwaitKind(), 0x40003u) << "a handler thread takes the queued request";
    EXPECT_EQ(most.load(), 1) << "never more than ThreadMax at once";
    // The one counted is the handler thread that ran the second request. Had the caller kept its
    // place, there would be 2.
    EXPECT_EQ(manager->ThreadCount(), 1u) << "the caller's place was given back";
    first->Kill(0);
    second->Kill(0);
    manager->Shutdown();
  }
}

// However a taken request leaves its caller without being run, the thread
// place it held is given back once.
TEST_F(RunHere, ATakenRequestThatIsNotRunGivesItsThreadPlaceBack) {
  // With ThreadMax 1 a place that was not given back would also make Take fail in the next case.
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 0\nThreadMax = 1\n");  // not started: no handler thread
  GXPtr<IGXRequestRunHere> here = Face(manager.get());
  auto steps = Chain(2);
  struct Case {
    const char* what;
    std::function<void(GXRequestAdmin*)> leave;
    bool detached;  // the request no longer names the caller's thread
  };
  const Case cases[] = {
      {"queued", [](GXRequestAdmin* r) { EXPECT_EQ(r->SetState(3), GX_OK); }, true},
      {"suspended", [](GXRequestAdmin* r) { EXPECT_EQ(r->SetState(4), GX_OK); }, true},
      {"ended", [](GXRequestAdmin* r) { EXPECT_EQ(r->SetState(0), GX_OK); }, true},
      {"killed", [](GXRequestAdmin* r) { r->Kill(0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GXPtr<GXRequestAdmin> taken = NewRequest(manager.get(), steps[0].get());
    ASSERT_EQ(here->Take(taken.get()), GX_OK);
    EXPECT_EQ(manager->ThreadCount(), 1u);
    c.leave(taken.get());
    EXPECT_EQ(manager->ThreadCount(), 0u);
    // After Kill the result is left open; for the other ways out Run must refuse. The step count
    // after the loop shows that nothing ran in any case.
    HRESULT ran = here->Run(taken.get());  // runs no step either way
    if (c.detached) {
      EXPECT_EQ(ran, GXE_REQ_NOTALLOWED) << "no longer the caller's";
    }
    taken->Kill(0);
    // For the killed request this is the second Kill, and for the others the first after they
    // left; neither may give the place back again.
    EXPECT_EQ(manager->ThreadCount(), 0u) << "given back once";
  }
  EXPECT_EQ(steps[0]->runs.load(), 0);
}

// Run belongs to the thread that took the request: from any other thread it
// runs nothing and leaves the request, and the thread place, to the taker.
TEST_F(RunHere, OnlyTheThreadThatTookARequestRunsIt) {
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 0\n");  // not started: no handler thread
  GXPtr<IGXRequestRunHere> here = Face(manager.get());
  // Joined at once, so in the second case the thread that took the request has ended before Run is
  // tried.
  auto onOther = [](const std::function<void()>& f) { std::thread(f).join(); };
  auto onThis = [](const std::function<void()>& f) { f(); };
  struct Case {
    const char* what;
    std::function<void(const std::function<void()>&)> take, refused;
    bool takerRuns;  // else the taker has ended: the request is killed
  };
  const Case cases[] = {
      {"taken here, run on another thread", onThis, onOther, true},
      {"taken on another thread, run here", onOther, onThis, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto steps = Chain(1);
    GXPtr<GXRequestAdmin> request = NewRequest(manager.get(), steps[0].get());
    GXPtr<NotifyRecorder> client = Listen(request.get());
    c.take([&] { ASSERT_EQ(here->Take(request.get()), GX_OK); });
    c.refused([&] { EXPECT_EQ(here->Run(request.get()), GXE_REQ_NOTALLOWED); });
    EXPECT_EQ(steps[0]->runs.load(), 0);
    EXPECT_EQ(StateOf(request.get()), GXREQ_STATE_RUNNING);
    EXPECT_EQ(manager->ThreadCount(), 1u) << "the taker keeps its place";
    // When the taker has ended, no thread is entitled to run the request any more. Kill then has
    // to free its place, which the last count of the loop checks.
    if (c.takerRuns) {
      EXPECT_EQ(here->Run(request.get()), GX_OK);
      EXPECT_EQ(steps[0]->runs.load(), 1);
      ASSERT_EQ(client->Heard().size(), 1u);
      EXPECT_EQ(client->Heard()[0].first, 0x40003u);
    }
    request->Kill(0);
    EXPECT_EQ(manager->ThreadCount(), 0u);
  }
}
