// The thread service: starting threads, thread identity, Wait and Post,
// Suspend and Sleep. Time-outs run on a manual clock; real time bounds only
// the waits that end at once unless the service is broken.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/thread.h"

namespace {

using namespace std::chrono_literals;

// Long enough that a slow machine does not fail a test. A passing run does not use it up, because
// the waits it bounds end as soon as the other thread reports.
constexpr auto kLiveness = 30s;

// Tests of time-outs pass a manual clock and keep their own shared pointer to it, so that they can
// move time while the service uses it.
GXPtr<IGXModuleThread> MakeService(std::shared_ptr<GXClock> clock = nullptr) {
  GXPtr<IGXModuleThread> service;
  EXPECT_EQ(GXCreateModuleThread(service.put(), std::move(clock)), GX_OK);
  return service;
}

GXPtr<IGXThread> CurrentThread(IGXModuleThread* service) {
  GXPtr<IGXThread> thread;
  EXPECT_EQ(service->GetCurrentThread(thread.put()), GX_OK);
  return thread;
}

// What a thread procedure saw, handed back through a promise.
struct ProcedureRun {
  explicit ProcedureRun(IGXModuleThread* s) : service(s) {}
  IGXModuleThread* service;
  std::promise<IGXThread*> current;  // the procedure's GetCurrentThread
  std::promise<unsigned long> reason;  // what its Wait reported
};

unsigned long ReportCurrentThread(void* argument) {
  auto* run = static_cast<ProcedureRun*>(argument);
  GXPtr<IGXThread> self = CurrentThread(run->service);
  // Hands out the bare address for comparison. The procedure's own reference ends on return, so a
  // receiver needs another one to use the object.
  run->current.set_value(self.get());
  return 0;
}

unsigned long WaitOnce(void* argument) {
  auto* run = static_cast<ProcedureRun*>(argument);
  // A value the tests never expect as a reason, so a Wait that writes nothing is noticed.
  unsigned long reason = 99;
  // An hour is far beyond kLiveness, so a test that gets its answer in time was woken by a post
  // and not by the time-out.
  run->service->Wait(3600, &reason);
  run->reason.set_value(reason);
  return 0;
}

// Runs `body` on a new thread, so that posts and objects of the test
// program's main thread do not carry over between tests.
template <class Body>
void OnFreshThread(Body body) {
  // Joins before returning, which lets the body use the caller's local variables by reference. A
  // failed ASSERT inside the body leaves only the body, not the whole test.
  std::thread(body).join();
}

template <class T>
T Await(std::future<T>& future) {
  EXPECT_EQ(future.wait_for(kLiveness), std::future_status::ready) << "thread did not report";
  // A standard future gives its value once, so each one can be awaited a single time.
  return future.get();
}

TEST(ThreadService, StartRunsTheProcedureOnItsOwnThreadWithItsObject) {
  GXPtr<IGXModuleThread> service = MakeService();
  ProcedureRun run{service.get()};
  std::future<IGXThread*> seen = run.current.get_future();

  GXPtr<IGXThread> thread;
  ASSERT_EQ(service->CreateThread(thread.put(), ReportCurrentThread, &run), GX_OK);
  ASSERT_EQ(thread->Start(), GX_OK);

  // The procedure must see the very object CreateThread returned, not a second one made for the
  // same thread.
  EXPECT_EQ(Await(seen), thread.get());
  EXPECT_NE(thread.get(), CurrentThread(service.get()).get());
  EXPECT_EQ(thread->Start(), GXE_NOTAVAILABLE) << "a thread starts once";
}

TEST(ThreadService, RunningThreadKeepsItsObjectAfterTheCreatorLetsGo) {
  GXPtr<IGXModuleThread> service = MakeService();
  ProcedureRun run{service.get()};
  std::future<unsigned long> reason = run.reason.get_future();

  GXPtr<IGXThread> thread;
  ASSERT_EQ(service->CreateThread(thread.put(), WaitOnce, &run), GX_OK);
  ASSERT_EQ(thread->Start(), GX_OK);
  IGXThread* raw = thread.get();
  // Takes a separate reference for posting, so that the creator's can go first. After the Release
  // below the test holds none, and the thread must keep its object alive by itself to finish its
  // Wait.
  raw->AddRef();
  thread.reset();  // the creator's reference goes; the posting reference below stays
  EXPECT_EQ(raw->Post(5), GX_OK);
  raw->Release();

  EXPECT_EQ(Await(reason), 5u);
}

TEST(ThreadService, ForeignThreadGetsOneLastingObject) {
  GXPtr<IGXModuleThread> service = MakeService();
  GXPtr<IGXModuleThread> otherService = MakeService();
  GXPtr<IGXThread> mine = CurrentThread(service.get());
  EXPECT_TRUE(mine.as<IGXThread>(IID_IGXThread));

  bool sameTwice = false, sameAcrossServices = false, differsFromMine = false;
  HRESULT startResult = GX_OK, abandonResult = GX_OK;
  std::thread foreign([&] {
    GXPtr<IGXThread> a = CurrentThread(service.get());
    GXPtr<IGXThread> b = CurrentThread(service.get());
    GXPtr<IGXThread> c = CurrentThread(otherService.get());
    // The addresses are compared while a, b and c still hold their references; after release an
    // address could be reused and prove nothing.
    sameTwice = a && a.get() == b.get();
    sameAcrossServices = a.get() == c.get();
    differsFromMine = a.get() != mine.get();
    startResult = a->Start();
    abandonResult = a->Abandon();
  });
  foreign.join();

  EXPECT_TRUE(sameTwice);
  EXPECT_TRUE(sameAcrossServices) << "the identity belongs to the thread, not to a service";
  EXPECT_TRUE(differsFromMine);
  EXPECT_EQ(startResult, GXE_NOTAVAILABLE) << "an adopted thread runs already";
  EXPECT_EQ(abandonResult, GXE_NOTAVAILABLE);
}

TEST(ThreadService, AbandonedThreadNeverRuns) {
  GXPtr<IGXModuleThread> service = MakeService();
  ProcedureRun run{service.get()};
  GXPtr<IGXThread> thread;
  ASSERT_EQ(service->CreateThread(thread.put(), ReportCurrentThread, &run), GX_OK);

  EXPECT_EQ(thread->Abandon(), GX_OK);
  // Abandoning is final: the thread cannot be started afterwards.
  EXPECT_EQ(thread->Start(), GXE_NOTAVAILABLE);
  // Had it run, the procedure would have set the promise.
  EXPECT_EQ(run.current.get_future().wait_for(0s), std::future_status::timeout);
}

TEST(ThreadService, CreateThreadRefusesNullArguments) {
  GXPtr<IGXModuleThread> service = MakeService();
  GXPtr<IGXThread> thread;
  EXPECT_EQ(service->CreateThread(nullptr, ReportCurrentThread, nullptr), GXE_POINTER);
  // Starts as a non-null dummy, so the check for null shows that the call clears its output even
  // when it fails.
  IGXThread* out = reinterpret_cast<IGXThread*>(1);
  EXPECT_EQ(service->CreateThread(&out, nullptr, nullptr), GXE_POINTER);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(service->GetCurrentThread(nullptr), GXE_POINTER);
}

TEST(ThreadService, PostsMadeBeforeWaitAreKeptInOrder) {
  GXPtr<IGXModuleThread> service = MakeService();
  OnFreshThread([&] {
    GXPtr<IGXThread> self = CurrentThread(service.get());
    self->Post(1);
    self->Post(2);
    self->Post(1);  // already pending: kept once

    // A wait of 0 seconds takes a pending post and never blocks.
    const unsigned long expected[] = {1, 2, GX_WAIT_TIMED_OUT, GX_WAIT_TIMED_OUT};
    // The posts 1, 2, 1 give the reasons 1 and 2 and then two time-outs, because the repeated 1
    // was merged with the one still pending.
    for (unsigned long want : expected) {
      unsigned long reason = 99;
      ASSERT_EQ(service->Wait(0, &reason), GX_OK);
      EXPECT_EQ(reason, want);
    }
    EXPECT_EQ(service->Wait(0, nullptr), GX_OK) << "the reason is optional";
  });
}

TEST(ThreadService, WaitEndsOnPostFromAnotherThread) {
  GXPtr<IGXModuleThread> service = MakeService();
  ProcedureRun run{service.get()};
  std::future<unsigned long> reason = run.reason.get_future();
  GXPtr<IGXThread> thread;
  ASSERT_EQ(service->CreateThread(thread.put(), WaitOnce, &run), GX_OK);
  ASSERT_EQ(thread->Start(), GX_OK);

  // Whether the post comes before or during the hour-long wait, it ends it.
  EXPECT_EQ(thread->Post(3), GX_OK);
  EXPECT_EQ(Await(reason), 3u);
}

TEST(ThreadService, WaitTimesOutWhenItsSecondsHavePassed) {
  auto clock = std::make_shared<GXManualClock>();
  GXPtr<IGXModuleThread> service = MakeService(clock);
  std::atomic<bool> returned{false};
  unsigned long reason = 99;
  std::thread waiter([&] {
    service->Wait(60, &reason);
    returned = true;
  });
  // Time may move only once the waiter sleeps on the clock. If it moved earlier, the wait would
  // begin at the later time and the 60 seconds below would not end it.
  ASSERT_TRUE(clock->AwaitSleepers(1, kLiveness));

  clock->Advance(59s);
  EXPECT_FALSE(returned.load()) << "woke before its time";
  // Completes 59 + 1 = 60 seconds, the moment at which the wait must end. The plain variable
  // reason is read only after the join, while returned is atomic because it is read as the thread
  // runs.
  clock->Advance(1s);
  waiter.join();
  EXPECT_EQ(reason, GX_WAIT_TIMED_OUT);
}

TEST(ThreadService, SleepIgnoresPostsAndLeavesThemPending) {
  auto clock = std::make_shared<GXManualClock>();
  GXPtr<IGXModuleThread> service = MakeService(clock);
  std::promise<IGXThread*> sleeperObject;
  std::future<IGXThread*> object = sleeperObject.get_future();
  unsigned long reasonAfterSleep = 99;
  std::thread sleeper([&] {
    GXPtr<IGXThread> self = CurrentThread(service.get());
    sleeperObject.set_value(self.get());
    service->Sleep(10, 0);
    // Polls without blocking. The post made during the sleep must still be there, so it neither
    // cut the sleep short nor was used up by it.
    service->Wait(0, &reasonAfterSleep);
  });
  IGXThread* target = Await(object);
  // Makes sure the post below arrives during the sleep and not before it.
  ASSERT_TRUE(clock->AwaitSleepers(1, kLiveness));
  target->Post(4);  // the sleeper's own reference keeps `target` alive until it ends

  clock->Advance(10s);
  sleeper.join();
  EXPECT_EQ(reasonAfterSleep, 4u);
  EXPECT_EQ(service->Sleep(0, 0), GX_OK) << "a yield";
}

TEST(ThreadService, SuspendBelongsToTheThreadItselfAndKeepsAnEarlierPost) {
  GXPtr<IGXModuleThread> service = MakeService();
  OnFreshThread([&] {
    GXPtr<IGXThread> self = CurrentThread(service.get());
    HRESULT fromOtherThread = GX_OK;
    std::thread other([&] { fromOtherThread = self->Suspend(); });
    other.join();
    EXPECT_EQ(fromOtherThread, GXE_NOTAVAILABLE);

    // Reason 0 is a real post like the others. It has to come before Suspend, since no other
    // thread is left to wake this one.
    self->Post(0);
    EXPECT_EQ(self->Suspend(), GX_OK) << "returns at once: the post came first";
  });
}

}  // namespace
