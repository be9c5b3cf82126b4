// Shutdown: a manager's handler threads end (and are waited for), what they
// run and what is queued runs to its end, what can no longer run ends failed
// exactly once, and the manager refuses from then on; the module's last
// Uninit shuts down the managers it registered.
#include <dirent.h>

#include <thread>

#include "gx/last_uninit_cases.h"
#include "req_test_support.h"

using namespace reqtest;

namespace {

// The threads of this process, as the kernel lists them. A runtime that
// starts a helper thread with the process's first thread (a sanitizer's) has
// started it before the first count.
size_t ProcessThreads() {
  static const bool warmed = (std::thread([] {}).join(), true);
  (void)warmed;
  size_t count = 0;
  if (DIR* dir = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') ++count;
    closedir(dir);
  }
  return count;
}

// Handler threads that have not yet let their manager go.
uint32_t LiveHandlers(GXReqMgr& manager) {
  std::lock_guard<std::mutex> hold(manager.Gate()->mutex);
  return manager.Gate()->live;
}

class Shutdown : public ::testing::Test {
 protected:
  // Puts a queue of another class in the manager's place, before a thread waits.
  void ReplaceQueue(GXReqMgr* manager) {
    GXPtr<IGXQueue> own = manager->Queue();
    auto forwarding = GXPtr<ForwardingQueue>::Adopt(new ForwardingQueue(own.get()));
    ASSERT_EQ(manager->SetQueue(forwarding.get()), GX_OK);
  }
  GXPtr<GXReqMgr> Manager(const std::string& reqLines, const char* name = "TestReqMgr") {
    config.Write(ReqSection(reqLines));
    if (!module) module = StartModule(ctx.context.get());
    return NamedManager(module.get(), name);
  }
  std::pair<GXPtr<GXRequestAdmin>, GXPtr<NotifyRecorder>> Queued(GXReqMgr* manager, IGXObject* step,
                                                                  IGXObject* out = nullptr) {
    GXPtr<GXRequestAdmin> request = NewRequest(manager, step, nullptr, out);
    GXPtr<NotifyRecorder> client = Listen(request.get());
    EXPECT_EQ(request->SetState(3), GX_OK);
    return {request, client};
  }
  // Shutdown on a thread of the test's own, which it may have to wait on.
  std::thread ShutdownAside(GXReqMgr* manager) {
    return std::thread([manager] { EXPECT_EQ(manager->Shutdown(), GX_OK); });
  }

  ConfigFile config;
  TestContext ctx;
  GXPtr<GXReqModule> module;
};

// Idle threads wait on a clock that never moves, so only the shutdown can
// end them; a second Shutdown finds nothing left and returns too. A queue
// put in the manager's place cannot be told to stop waiting: its threads
// are woken one by one.
TEST_F(Shutdown, EveryHandlerThreadEndsBeforeItReturns) {
  struct Case {
    int threadMin, shutdowns;
    bool replaced;
  };
  for (const Case c : {Case{1, 1, false}, Case{4, 1, false}, Case{3, 2, false}, Case{3, 1, true}}) {
    SCOPED_TRACE(testing::Message() << "ThreadMin " << c.threadMin << ", " << c.shutdowns << " Shutdown calls"
                                    << (c.replaced ? ", a queue in the manager's place" : ""));
    GXPtr<GXReqMgr> manager = Manager("ThreadMin = " + std::to_string(c.threadMin) + "\n");
    if (c.replaced) ReplaceQueue(manager.get());
    const size_t before = ProcessThreads();
    ASSERT_EQ(manager->Startup(), GX_OK);
    ASSERT_TRUE(Eventually([&] { return manager->WaitingThreadCount() == uint32_t(c.threadMin); }));
    EXPECT_EQ(ProcessThreads(), before + c.threadMin);
    for (int i = 0; i < c.shutdowns; ++i) {
      EXPECT_EQ(manager->Shutdown(), GX_OK);
      EXPECT_EQ(LiveHandlers(*manager.get()), 0u) << "returned before its threads let the manager go";
      EXPECT_EQ(manager->ThreadCount(), 0u);
    }
    // The kernel lists a thread a moment after its procedure has returned.
    EXPECT_TRUE(Eventually([&] { return ProcessThreads() == before; })) << ProcessThreads() << " vs " << before;
    EXPECT_TRUE(ctx.log->RecordsOf(GXMSG_REQ_SHUTDOWN_BUSY).empty());
  }
}

// The request a thread runs finishes its steps and what was queued before
// the shutdown still runs, each heard once; then the manager refuses.
TEST_F(Shutdown, WhatRunsAndWhatIsQueuedRunToTheirEndThenNewWorkIsRefused) {
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\nThreadMax = 1\n");
  ASSERT_EQ(manager->Startup(), GX_OK);
  Gate gate;
  auto held = Chain(2, [&](IGXRequest*) { gate.Pass(); return GX_OK; });
  auto quick = Chain(2);
  auto running = Queued(manager.get(), held[0].get());
  ASSERT_TRUE(gate.AwaitEntered(1));
  auto first = Queued(manager.get(), quick[0].get());
  auto second = Queued(manager.get(), quick[0].get());
  GXPtr<GXRequestAdmin> notQueued = NewRequest(manager.get(), quick[0].get(), nullptr, NewList().get());
  GXPtr<NotifyRecorder> notQueuedClient = Listen(notQueued.get());

  std::thread stopper = ShutdownAside(manager.get());
  EXPECT_TRUE(Eventually([&] { return manager->ShuttingDown(); }));
  GXPtr<IGXRequestAdmin> refused;
  EXPECT_EQ(manager->NewRequest(IID_INULL, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 0, refused.put()),
            GXE_REQ_SHUTDOWN);
  EXPECT_FALSE(refused);
  EXPECT_EQ(manager->ThreadAdd(), GXE_REQ_SHUTDOWN);
  gate.Open();
  stopper.join();

  for (auto* r : {&running, &first, &second}) {
    EXPECT_EQ(r->second->AwaitKind(), 0x40003u);
    EXPECT_EQ(r->second->Heard().size(), 1u);
  }
  EXPECT_EQ(held[1]->runs.load(), 1) << "the running request finished its chain";
  EXPECT_EQ(quick[1]->runs.load(), 2);
  EXPECT_EQ(LiveHandlers(*manager.get()), 0u);
  EXPECT_EQ(manager->Startup(), GXE_REQ_SHUTDOWN);
  EXPECT_EQ(manager->ThreadCount(), 0u);

  // A request made before the shutdown and queued after it can never run.
  EXPECT_EQ(notQueued->SetState(3), GXE_REQ_SHUTDOWN);
  EXPECT_EQ(notQueuedClient->Heard(), (std::vector<std::pair<unsigned long, unsigned long>>{{0x40001u, 0}}));
  HRESULT code = 0;
  EXPECT_EQ(GXReqGetError(notQueued->Face(), &code, nullptr), GX_OK);
  EXPECT_EQ(code, GXE_REQ_SHUTDOWN);
  EXPECT_EQ(quick[0]->runs.load(), 2);
  for (auto* r : {&running, &first, &second}) r->first->Kill(0);
  notQueued->Kill(0);
}

// With no handler thread left to run them, the requests still queued and
// those that try to queue again end failed, each client told once; a
// suspended request stays suspended until someone tries to queue it.
TEST_F(Shutdown, RequestsThatCanNoLongerRunEndFailedOnce) {
  struct Case {
    const char* what;
    bool started;   // the manager had handler threads
    bool replaced;  // a queue of another class in the manager's place
  };
  for (const Case c : {Case{"never started", false, false}, Case{"started", true, false},
                       Case{"never started, a queue in the manager's place", false, true}}) {
    SCOPED_TRACE(c.what);
    GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\nThreadMax = 1\n");
    if (c.replaced) ReplaceQueue(manager.get());
    auto steps = Chain(1);
    GXPtr<GXRequestAdmin> suspended;
    auto suspending = Chain(2);
    suspending[0] = GXPtr<TestStep>::Adopt(new TestStep([&](IGXRequest*) { return suspended->SetState(4); }));
    suspending[0]->NextStepInit(suspending[1].get());
    suspended = NewRequest(manager.get(), suspending[0].get(), nullptr, NewList().get());
    GXPtr<NotifyRecorder> suspendedClient = Listen(suspended.get());
    if (c.started) {
      ASSERT_EQ(manager->Startup(), GX_OK);
      ASSERT_EQ(suspended->SetState(3), GX_OK);
      ASSERT_TRUE(Eventually([&] { return StateOf(suspended.get()) == 4; }));
    }
    std::vector<std::pair<GXPtr<GXRequestAdmin>, GXPtr<NotifyRecorder>>> queued;
    if (!c.started)
      for (int i = 0; i < 3; ++i) queued.push_back(Queued(manager.get(), steps[0].get(), NewList().get()));

    ASSERT_EQ(manager->Shutdown(), GX_OK);
    for (auto& [request, client] : queued) {
      EXPECT_EQ(client->Heard(), (std::vector<std::pair<unsigned long, unsigned long>>{{0x40001u, 0}}));
      EXPECT_EQ(StateOf(request.get()), 0u);
      HRESULT code = 0;
      std::string text;
      EXPECT_EQ(GXReqGetError(request->Face(), &code, &text), GX_OK);
      EXPECT_EQ(code, GXE_REQ_SHUTDOWN);
      EXPECT_EQ(text, "The request manager has been shut down");
    }
    EXPECT_EQ(steps[0]->runs.load(), 0);
    if (c.started) {
      EXPECT_TRUE(suspendedClient->Heard().empty()) << "a suspended request has not ended";
      EXPECT_EQ(suspended->SetState(3), GXE_REQ_SHUTDOWN);
      EXPECT_EQ(suspendedClient->Heard(), (std::vector<std::pair<unsigned long, unsigned long>>{{0x40001u, 0}}));
      EXPECT_EQ(StateOf(suspended.get()), 0u);
      EXPECT_EQ(suspending[1]->runs.load(), 0);
    }
    ASSERT_EQ(manager->Shutdown(), GX_OK);
    for (auto& [request, client] : queued) {
      EXPECT_EQ(client->Heard().size(), 1u) << "a second Shutdown tells nobody again";
      request->Kill(0);
    }
    EXPECT_EQ(suspendedClient->Heard().size(), c.started ? 1u : 0u);
    suspended->Kill(0);
  }
}

// A step that shuts its own manager down returns at once (a thread never
// waits for itself); its request goes on to its end, the manager's other
// threads end, and so does this one after its turn.
TEST_F(Shutdown, OnAHandlerThreadItDoesNotWaitForItself) {
  for (int threadMin : {1, 3}) {
    SCOPED_TRACE(testing::Message() << "ThreadMin " << threadMin);
    GXPtr<GXReqMgr> manager = Manager("ThreadMin = " + std::to_string(threadMin) + "\n");
    const size_t before = ProcessThreads();
    ASSERT_EQ(manager->Startup(), GX_OK);
    std::atomic<HRESULT> result{1};
    auto steps = Chain(2);
    steps[0] = GXPtr<TestStep>::Adopt(new TestStep([&](IGXRequest*) {
      result = manager->Shutdown();
      return HRESULT{GX_OK};
    }));
    steps[0]->NextStepInit(steps[1].get());
    auto [request, client] = Queued(manager.get(), steps[0].get());
    EXPECT_EQ(client->AwaitKind(), 0x40003u);
    EXPECT_EQ(result.load(), GX_OK);
    EXPECT_TRUE(ctx.log->RecordsOf(GXMSG_REQ_SHUTDOWN_BUSY).empty()) << "it waited for its own thread";
    EXPECT_EQ(steps[1]->runs.load(), 1);
    EXPECT_TRUE(Eventually([&] { return LiveHandlers(*manager.get()) == 0; }));
    EXPECT_EQ(manager->Shutdown(), GX_OK);
    EXPECT_TRUE(Eventually([&] { return ProcessThreads() == before; })) << ProcessThreads() << " vs " << before;
    EXPECT_EQ(client->Heard().size(), 1u);
    request->Kill(0);
  }
}

// A request that does not finish holds the shutdown back only for a while;
// its thread is left to end with it, and the log says so.
TEST_F(Shutdown, ARequestThatDoesNotFinishHoldsItBackOnlyForAWhile) {
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 1\n");
  GXReqMgrTestAccess::SetShutdownWait(*manager.get(), std::chrono::milliseconds(50));
  ASSERT_EQ(manager->Startup(), GX_OK);
  Gate gate;
  auto held = Chain(2, [&](IGXRequest*) { gate.Pass(); return GX_OK; });
  auto [request, client] = Queued(manager.get(), held[0].get());
  ASSERT_TRUE(gate.AwaitEntered(1));
  EXPECT_EQ(manager->Shutdown(), GX_OK);
  EXPECT_EQ(gate.Entered(), 1);
  EXPECT_TRUE(client->Heard().empty()) << "still running";
  const auto records = ctx.log->RecordsOf(GXMSG_REQ_SHUTDOWN_BUSY);
  EXPECT_EQ(records.size(), 1u);
  if (!records.empty()) {
    EXPECT_NE(records[0].text.find("with 1 handler threads"), std::string::npos) << records[0].text;
  }
  EXPECT_EQ(LiveHandlers(*manager.get()), 1u);
  EXPECT_TRUE(manager->ShuttingDown());
  gate.Open();
  EXPECT_EQ(client->AwaitKind(), 0x40003u);
  EXPECT_EQ(held[1]->runs.load(), 1);
  EXPECT_TRUE(Eventually([&] { return LiveHandlers(*manager.get()) == 0; }));
  request->Kill(0);
}

// A request that ended and that nobody killed stays in the table, which
// would hold the manager (and its module) for good once its threads are
// gone: the shutdown kills it. One still being made is left alone.
TEST_F(Shutdown, EndedRequestsNobodyKilledLetTheManagerGo) {
  GXPtr<GXReqMgr> manager = Manager("ThreadMin = 2\n");
  ASSERT_EQ(manager->Startup(), GX_OK);
  auto steps = Chain(2);
  auto done = Queued(manager.get(), steps[0].get());
  auto failing = Chain(1, [](IGXRequest*) { return HRESULT{0x80001234}; });
  auto failed = Queued(manager.get(), failing[0].get());
  EXPECT_EQ(done.second->AwaitKind(), 0x40003u);
  EXPECT_EQ(failed.second->AwaitKind(), 0x40001u);
  GXPtr<GXRequestAdmin> fresh = NewRequest(manager.get(), steps[0].get());
  ASSERT_EQ(manager->Shutdown(), GX_OK);

  for (auto* r : {&done, &failed}) {
    GXPtr<IGXObject> owner;
    r->first->GetManager(owner.put());
    EXPECT_FALSE(owner) << "killed";
    EXPECT_EQ(r->second->Heard().size(), 1u) << "and told nothing more";
  }
  EXPECT_EQ(GXRefsHeld(static_cast<IGXRequestMgr*>(manager.get())), 2u) << "the test's and the fresh request's";
  EXPECT_EQ(StateOf(fresh.get()), 1u);
  fresh->Kill(0);
  EXPECT_EQ(GXRefsHeld(static_cast<IGXRequestMgr*>(manager.get())), 1u) << "the test's only";
}

// The module's last Uninit shuts down the managers it registered (their
// threads run this library's code); a manager it handed out unregistered
// is its caller's and runs on.
TEST(ReqModuleStop, TheLastUninitEndsTheThreadsOfTheManagersItRegistered) {
  ConfigFile config(ReqSection("ThreadMin = 2\n") + ReqSection("ThreadMin = 2\n", "ENG\\1\\REQ\\XAReqMgr"));
  for (const GXUninitCase& c : kGXUninitCases) {
    SCOPED_TRACE(c.what);
    TestContext tc;
    const size_t before = ProcessThreads();
    auto module = GXPtr<GXReqModule>::Adopt(new GXReqModule());
    for (int i = 0; i < c.inits; ++i) ASSERT_EQ(module->Init(tc.context.get()), GX_OK);
    auto registered = [&](const char* name) {
      GXPtr<IGXRequestMgr> found;
      GXContextGetObject(tc.context.get(), name, IID_IGXRequestMgr, found.put_void());
      return GXPtr<GXReqMgr>::Share(dynamic_cast<GXReqMgr*>(found.get()));
    };
    GXPtr<GXReqMgr> standard = registered(GX_REQUESTMGR_NAME);
    GXPtr<GXReqMgr> unbounded = registered(GX_UNBOUNDEDREQUESTMGR_NAME);
    GXPtr<GXReqMgr> xa = NamedManager(module.get(), GX_XAREQMGR);
    GXPtr<GXReqMgr> own = NamedManager(module.get(), "TestReqMgr");
    ASSERT_TRUE(standard && unbounded && xa && own);
    ASSERT_EQ(registered(GX_XAREQUESTMGR_NAME).get(), xa.get());
    for (GXReqMgr* m : {standard.get(), xa.get(), own.get()}) ASSERT_EQ(m->Startup(), GX_OK);
    // The unbounded manager has no ThreadMin: a request gives it a thread.
    Gate gate;
    auto held = Chain(1, [&](IGXRequest*) { gate.Pass(); return GX_OK; });
    GXPtr<GXRequestAdmin> request = NewRequest(unbounded.get(), held[0].get());
    GXPtr<NotifyRecorder> client = Listen(request.get());
    ASSERT_EQ(request->SetState(3), GX_OK);
    ASSERT_TRUE(gate.AwaitEntered(1));
    gate.Open();
    EXPECT_EQ(client->AwaitKind(), 0x40003u);
    request->Kill(0);
    EXPECT_EQ(ProcessThreads(), before + 7);

    for (int i = 0; i < c.uninits; ++i) module->Uninit(nullptr);
    for (GXReqMgr* m : {standard.get(), unbounded.get(), xa.get()}) {
      EXPECT_EQ(m->ShuttingDown(), c.stopped);
      EXPECT_EQ(LiveHandlers(*m), c.stopped ? 0u : m == unbounded.get() ? 1u : 2u);
    }
    EXPECT_FALSE(own->ShuttingDown());
    EXPECT_EQ(LiveHandlers(*own.get()), 2u);
    EXPECT_TRUE(Eventually([&] { return ProcessThreads() == before + (c.stopped ? 2 : 7); }))
        << ProcessThreads() << " vs " << before;
    own->Shutdown();
    if (!c.stopped) module->Uninit(nullptr);
    EXPECT_TRUE(Eventually([&] { return ProcessThreads() == before; }));
  }
}

}  // namespace
