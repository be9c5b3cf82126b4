// The event manager: timers on a driven clock (periodic, one-shot, absolute,
// alarms), stopping them from outside and from callbacks, events across
// threads, and event bits posted to threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/results.h"
#include "gx/thread.h"

namespace {

using namespace std::chrono_literals;

// Upper bound on the real-time waits for another thread in these tests. A passing run ends them as
// soon as the awaited thing happens; a hang becomes a failed check after 30 seconds.
constexpr auto kLiveness = 30s;

// Tells when an object's last reference has gone.
struct Lifetime {
  // Set in the callback's constructor and cleared in its destructor. It is atomic because the last
  // reference may be dropped on the timer thread.
  std::atomic<bool> alive{false};
  // For tests where the end comes on another thread at an unknown moment: they wait on this future
  // instead of polling alive. A promise can be fulfilled once, so one Lifetime serves one
  // callback.
  std::promise<void> ended;
};

// Counts its calls and runs an optional action in each.
class CountingCallback final : public IGXEventTimerCallback {
 public:
  // The Lifetime is borrowed, not owned, and the destructor writes to it, so it must outlive the
  // callback. The tests declare it before the pointer to the callback, which makes it the later of
  // the two to be destroyed.
  explicit CountingCallback(std::function<void()> action = {}, Lifetime* lifetime = nullptr)
      : m_action(std::move(action)), m_lifetime(lifetime) {
    if (m_lifetime) m_lifetime->alive = true;
  }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventTimerCallback, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT Execute() override {
    // Counted before the action runs, so an action that reads calls sees its own call included:
    // during the second run it reads 2. The test of a callback cancelling its own timer depends on
    // this order.
    ++calls;
    thread = std::this_thread::get_id();
    if (m_action) m_action();
    return GX_OK;
  }

  std::atomic<int> calls{0};
  std::atomic<std::thread::id> thread{};

 private:
  // Private, so the object can't live on the stack or be deleted from outside; its end comes
  // through the reference count. The flag is cleared before the promise is fulfilled, so a thread
  // woken by ended already sees alive as false.
  ~CountingCallback() {
    if (!m_lifetime) return;
    m_lifetime->alive = false;
    m_lifetime->ended.set_value();
  }

  GXBasic m_ref;
  // May be empty, which Execute checks for: calling an empty std::function throws.
  std::function<void()> m_action;
  Lifetime* m_lifetime;
};

// Adopt takes over the reference that the new object starts with instead of adding one. Resetting
// the returned pointer therefore leaves just the references the manager holds, which the lifetime
// tests rely on.
GXPtr<CountingCallback> MakeCallback(std::function<void()> action = {}, Lifetime* lifetime = nullptr) {
  return GXPtr<CountingCallback>::Adopt(new CountingCallback(std::move(action), lifetime));
}

// Gives each test a manager that runs on a manual clock, so no test sleeps through a period: it
// calls Advance and checks the counters right afterwards. Those checks need Advance to return
// after the callbacks that fell due have run on the timer thread, which is also why tests with a
// blocking callback call Advance from a thread of their own.
class EventMgrTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(GXCreateEventMgr(m_manager.put(), m_clock), GX_OK); }

  // Creates a timer that is expected to succeed and returns its handle. The caller must keep the
  // handle: dropping it stops the timer, so a discarded result would mean a callback that is not
  // run.
  GXPtr<IGXEvent> Timer(unsigned long flags, unsigned long seconds, IGXEventTimerCallback* callback) {
    GXPtr<IGXEvent> handle;
    EXPECT_EQ(m_manager->CreateTimer(flags, seconds, callback, handle.put()), GX_OK);
    EXPECT_TRUE(handle);
    return handle;
  }

  // Polls with a wait argument of 0 and takes the signal, so a second call in a row gives 0 unless
  // something signalled in between. The start value 99 shows up in the check if Get leaves the
  // mask unwritten.
  static unsigned long TakeMask(IGXEvent* event) {
    unsigned long mask = 99;
    EXPECT_EQ(event->Get(0, &mask), GX_OK);
    return mask;
  }

  // Shared with the manager, so the clock stays valid for a timer thread that may still be ending
  // after the fixture has let go of the manager.
  std::shared_ptr<GXManualClock> m_clock = std::make_shared<GXManualClock>();
  GXPtr<IGXEventMgr> m_manager;
};

TEST_F(EventMgrTest, PeriodicTimerRunsOncePerPeriodOnTheTimerThread) {
  GXPtr<CountingCallback> callback = MakeCallback();
  GXPtr<IGXEvent> timer = Timer(GX_TIMER_PERIODIC, 60, callback.get());

  m_clock->Advance(59s);
  EXPECT_EQ(callback->calls, 0);
  m_clock->Advance(1s);
  EXPECT_EQ(callback->calls, 1);
  // Three periods in one step: 59 + 1 + 180 = 240 seconds in all, so four periods of 60 have ended
  // and the count goes from 1 to 4.
  m_clock->Advance(3 * 60s);
  EXPECT_EQ(callback->calls, 4) << "missed periods run back to back";
  EXPECT_NE(callback->thread.load(), std::this_thread::get_id());
  // Four expiries passed without anyone taking the signal, and one take returns the plain flag:
  // the handle records that it expired, not how often.
  EXPECT_EQ(TakeMask(timer.get()), GX_EVENT_EXPIRED) << "each period signals the handle";
}

TEST_F(EventMgrTest, OneShotTimersFireOnce) {
  struct Case {
    std::string name;
    unsigned long flags;
    long seconds;  // for GX_TIMER_AT: from the clock's wall time
    std::chrono::seconds fires;
  };
  // The last column is the delay after which the call is due. The past time is due at once, so it
  // is fired by an Advance of zero and not by creating the timer.
  const Case cases[] = {
      {"after a delay", GX_TIMER_ONCE, 30, 30s},
      {"at an absolute time", GX_TIMER_AT, 45, 45s},
      {"at a past time", GX_TIMER_AT, -100, 0s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Read afresh for each case, since the cases share one clock and each moves it on by an hour
    // or more. With the wall clock at second 1000, the absolute case asks for 1045 and the past
    // one for 900.
    const long wallNow = static_cast<long>(m_clock->WallMs() / 1000);
    const long seconds = c.flags == GX_TIMER_AT ? wallNow + c.seconds : c.seconds;
    GXPtr<CountingCallback> callback = MakeCallback();
    GXPtr<IGXEvent> timer = Timer(c.flags, static_cast<unsigned long>(seconds), callback.get());
    if (c.fires > 0s) {
      m_clock->Advance(c.fires - 1s);
      EXPECT_EQ(callback->calls, 0);
      m_clock->Advance(1s);
    } else {
      m_clock->Advance(0s);
    }
    EXPECT_EQ(callback->calls, 1);
    // An hour is far more than any of the delays, so a one-shot timer that armed itself again
    // would show here as a second call.
    m_clock->Advance(3600s);
    EXPECT_EQ(callback->calls, 1);
  }
}

// A timer at a wall-clock second is measured on the monotonic clock; when
// the wall clock has fallen behind meanwhile (a step back, or drift), it
// waits for the rest rather than fire before its second.
TEST_F(EventMgrTest, TimerAtASecondFiresOnceAtOrAfterItByTheWallClock) {
  const std::chrono::milliseconds steps[] = {-500ms, -2500ms};
  for (const std::chrono::milliseconds step : steps) {
    SCOPED_TRACE(step.count());
    // The target is two whole seconds ahead. The millisecond checks need each round to begin on a
    // whole wall second; a round moves the wall clock by 2 + 3600 seconds net, because the step
    // back is made up again, so the next round begins on one too.
    const uint64_t second = m_clock->WallMs() / 1000 + 2;
    std::atomic<uint64_t> firedAt{0};
    GXPtr<CountingCallback> callback = MakeCallback([&] { firedAt = m_clock->WallMs(); });
    GXPtr<IGXEvent> timer = Timer(GX_TIMER_AT, static_cast<unsigned long>(second), callback.get());
    // With the wall clock at second 100 the timer is for 102. A step of -500ms puts it at 99.5;
    // two seconds later the delay measured at creation has run out, yet the wall shows 101.5.
    // Another 499ms gives 101.999, still too early, and the last millisecond reaches 102.000.
    m_clock->StepWall(step);
    m_clock->Advance(2s);
    // The step is negative, so -step is the time lost. For -2500ms this advances 2499ms, more than
    // the timer's first delay, so the timer has to keep measuring against the wall clock and not
    // just add a fixed short wait.
    m_clock->Advance(-step - 1ms);
    EXPECT_EQ(callback->calls, 0) << "fired at wall " << firedAt << ", before " << second * 1000;
    m_clock->Advance(1ms);
    EXPECT_EQ(callback->calls, 1);
    EXPECT_GE(firedAt.load(), second * 1000);
    m_clock->Advance(3600s);
    EXPECT_EQ(callback->calls, 1);
  }
}

TEST_F(EventMgrTest, AlarmFiresOnceAfterItsSeconds) {
  GXPtr<CountingCallback> callback = MakeCallback();
  GXPtr<IGXObject> alarm;
  ASSERT_EQ(m_manager->CreateAlarm(0, 5, callback.get(), alarm.put()), GX_OK);
  // An alarm comes back as a plain object; it must also offer the timer interface, through which a
  // holder can cancel it.
  ASSERT_TRUE(alarm.as<IGXEventTimer>(IID_IGXEventTimer));
  m_clock->Advance(4s);
  EXPECT_EQ(callback->calls, 0);
  // Runs far past the due time in one step: a repeating alarm would have been called about twenty
  // times by now.
  m_clock->Advance(100s);
  EXPECT_EQ(callback->calls, 1);
}

// An alarm in milliseconds fires on its millisecond of the manager's
// clock, which GetClockMs reads.
TEST_F(EventMgrTest, AlarmInMillisecondsAndTheClock) {
  uint64_t start = 0, now = 0;
  ASSERT_EQ(m_manager->GetClockMs(&start), GX_OK);
  EXPECT_EQ(start, m_clock->NowMs());
  // The null check sits between the two readings and must not disturb the clock, which the final
  // difference of 1500 confirms.
  EXPECT_EQ(m_manager->GetClockMs(nullptr), GXE_POINTER);
  GXPtr<CountingCallback> callback = MakeCallback();
  GXPtr<IGXObject> alarm;
  ASSERT_EQ(m_manager->CreateAlarm(GX_ALARM_MILLISECONDS, 1500, callback.get(), alarm.put()), GX_OK);
  // One millisecond short of the due time. An alarm rounded down to whole seconds would have fired
  // at 1000 and fail here.
  m_clock->Advance(std::chrono::milliseconds(1499));
  EXPECT_EQ(callback->calls, 0);
  m_clock->Advance(std::chrono::milliseconds(1));
  EXPECT_EQ(callback->calls, 1);
  ASSERT_EQ(m_manager->GetClockMs(&now), GX_OK);
  EXPECT_EQ(now - start, 1500u);
}

// Covers both ways to stop a timer from outside. After either, the callback must have no owner
// left but the test, since a creator that stops a timer counts on its callback being freed.
TEST_F(EventMgrTest, ReleasedOrCancelledTimerNeverFiresAndDropsItsCallback) {
  for (bool viaCancel : {false, true}) {
    SCOPED_TRACE(viaCancel ? "Cancel" : "Release");
    Lifetime lifetime;
    GXPtr<CountingCallback> callback = MakeCallback({}, &lifetime);
    GXPtr<IGXEvent> timer = Timer(GX_TIMER_PERIODIC, 10, callback.get());
    // Lets the timer fire once first, so the test stops a timer that is known to be running and
    // not one that never worked.
    m_clock->Advance(10s);
    ASSERT_EQ(callback->calls, 1);

    if (viaCancel) {
      EXPECT_EQ(timer.as<IGXEventTimer>(IID_IGXEventTimer)->Cancel(), GX_OK);
      // Cancelling a timer that is already cancelled succeeds, so an owner need not track whether
      // it did so before.
      EXPECT_EQ(timer.as<IGXEventTimer>(IID_IGXEventTimer)->Cancel(), GX_OK) << "repeatable";
    } else {
      timer.reset();
    }
    m_clock->Advance(100s);
    EXPECT_EQ(callback->calls, 1);
    // This is the last reference if the manager has let go of its own. In the Cancel round the
    // handle is still held here, so a cancelled handle must not keep the callback either.
    callback.reset();
    EXPECT_FALSE(lifetime.alive) << "the timer kept its callback";
  }
}

TEST_F(EventMgrTest, CallbackCancelsItsOwnTimer) {
  GXPtr<IGXEvent> timer;
  // Declared before it is assigned so that the lambda can name it. The capture is by reference; a
  // captured GXPtr copy would make the callback own itself and keep it from being freed.
  GXPtr<CountingCallback> callback;
  callback = MakeCallback([&] {
    // Cancel otherwise waits for a running callback, but this call comes from inside that
    // callback, on the timer thread. Waiting for itself would never end, so Cancel has to
    // recognise the case and return.
    if (callback->calls == 2) timer.as<IGXEventTimer>(IID_IGXEventTimer)->Cancel();
  });
  timer = Timer(GX_TIMER_PERIODIC, 10, callback.get());
  // Five periods pass in one step and the cancel comes in the second, so the three periods already
  // due must be dropped as well.
  m_clock->Advance(50s);
  EXPECT_EQ(callback->calls, 2);
}

// Creates a timer and releases the running one from inside Execute. The manager therefore can't
// hold a plain lock of its own across the callback, or both calls would block on it.
TEST_F(EventMgrTest, CallbackReleasesItsTimerAndArmsTheNext) {
  // How a list of timed jobs keeps one engine timer for its head.
  GXPtr<IGXEvent> timer;
  GXPtr<CountingCallback> callback;
  callback = MakeCallback([&] {
    GXPtr<IGXEvent> next;
    m_manager->CreateTimer(GX_TIMER_ONCE, 10, callback.get(), next.put());
    // The old handle goes away while its callback is still on the stack; the manager must keep
    // what it needs for the call until Execute returns. Assigning before next leaves scope keeps
    // the new timer alive.
    timer = next;  // releases the handle of the timer that is running now
  });
  timer = Timer(GX_TIMER_ONCE, 10, callback.get());
  for (int round = 1; round <= 3; ++round) {
    // Each new timer counts from the moment the previous one fired, so they fall due at 10, 20 and
    // 30 seconds: one call per round.
    m_clock->Advance(10s);
    EXPECT_EQ(callback->calls, round);
  }
}

// Both timers are due in the same pass. The second must be looked up again after the first
// callback returns: a list of due timers collected beforehand and run blindly would still call the
// cancelled one.
TEST_F(EventMgrTest, CallbackCancelsAnotherTimerDueAtTheSameTime) {
  GXPtr<IGXEvent> second;
  GXPtr<CountingCallback> secondCallback = MakeCallback();
  GXPtr<CountingCallback> firstCallback =
      MakeCallback([&] { second.as<IGXEventTimer>(IID_IGXEventTimer)->Cancel(); });
  GXPtr<IGXEvent> first = Timer(GX_TIMER_ONCE, 10, firstCallback.get());
  second = Timer(GX_TIMER_ONCE, 10, secondCallback.get());

  m_clock->Advance(20s);
  EXPECT_EQ(firstCallback->calls, 1) << "timers due together run in creation order";
  EXPECT_EQ(secondCallback->calls, 0);
}

TEST_F(EventMgrTest, CallbackMayDropTheReferenceItWasCreatedWith) {
  // A one-shot callback that releases itself in Execute (its creator handed
  // it over): the manager's own reference keeps it alive through the call.
  Lifetime lifetime;
  CountingCallback* raw = nullptr;
  GXPtr<CountingCallback> callback = MakeCallback([&] { raw->Release(); }, &lifetime);
  // From here the test owns no counted pointer; the reference lives in raw and is given back by
  // the callback itself. The lambda captured raw by reference while it was still null, so this
  // assignment must come before the timer can fire.
  raw = callback.detach();
  GXPtr<IGXEvent> timer = Timer(GX_TIMER_ONCE, 1, raw);
  m_clock->Advance(1s);
  // The handle is still held, so this also shows that a one-shot timer that has fired lets go of
  // its callback without being released.
  EXPECT_FALSE(lifetime.alive);
}

TEST_F(EventMgrTest, ReleaseDoesNotWaitForTheRunningCallback) {
  // The callback needs a lock that the releasing thread holds: Release must
  // return without waiting, or both threads stop for good.
  std::mutex jobLock;
  std::promise<void> entered;
  GXPtr<CountingCallback> callback = MakeCallback([&] {
    // Tells the test that the callback is running before it tries for the lock. A second call
    // would throw, since a promise can be set once, so the test also needs the released timer not
    // to fire again.
    entered.set_value();
    std::lock_guard<std::mutex> hold(jobLock);
  });
  GXPtr<IGXEvent> timer = Timer(GX_TIMER_PERIODIC, 10, callback.get());

  // Taken before the driver starts, so the callback is certain to find the lock held.
  std::unique_lock<std::mutex> hold(jobLock);
  // Advance is called on its own thread because it does not return while the callback is blocked,
  // and this thread is the one that will unblock it.
  std::thread driver([&] { m_clock->Advance(10s); });
  ASSERT_EQ(entered.get_future().wait_for(kLiveness), std::future_status::ready);
  // The point of the test: the last handle is released while the callback waits for a lock this
  // thread holds. Unlocking comes afterwards on purpose.
  timer.reset();
  hold.unlock();
  driver.join();

  m_clock->Advance(100s);
  EXPECT_EQ(callback->calls, 1);
}

// The counterpart of releasing: after Cancel returns, the callback is no longer running, so the
// caller may destroy what the callback uses. The price is that Cancel must not be called while
// holding something the callback needs.
TEST_F(EventMgrTest, CancelWaitsForTheRunningCallback) {
  std::atomic<bool> inside{false};
  std::promise<void> entered, proceed;
  std::shared_future<void> mayProceed = proceed.get_future().share();
  GXPtr<CountingCallback> callback = MakeCallback([&] {
    inside = true;
    entered.set_value();
    mayProceed.wait();
    // Cleared as the callback's last step, so a Cancel that came back too early could still read
    // true.
    inside = false;
  });
  GXPtr<IGXEvent> timer = Timer(GX_TIMER_PERIODIC, 10, callback.get());
  std::thread driver([&] { m_clock->Advance(10s); });
  ASSERT_EQ(entered.get_future().wait_for(kLiveness), std::future_status::ready);

  // Starts as true, the failing value, so that the test passes just when the canceller has really
  // recorded the callback as finished.
  bool insideWhenCancelReturned = true;
  std::thread canceller([&] {
    timer.as<IGXEventTimer>(IID_IGXEventTimer)->Cancel();
    insideWhenCancelReturned = inside;
  });
  proceed.set_value();
  canceller.join();
  driver.join();
  EXPECT_FALSE(insideWhenCancelReturned);
}

TEST_F(EventMgrTest, ReleasingTheManagerDropsPendingTimers) {
  Lifetime lifetime;
  GXPtr<CountingCallback> callback = MakeCallback({}, &lifetime);
  GXPtr<IGXEvent> timer = Timer(GX_TIMER_PERIODIC, 10, callback.get());
  // The pending timer now holds the one reference to the callback, so its end tells when the
  // manager drops the timer.
  callback.reset();
  // The check follows at once with no wait: releasing the manager from outside its timer thread
  // has to finish the clean-up before it returns.
  m_manager.reset();
  EXPECT_FALSE(lifetime.alive);
  EXPECT_EQ(timer.as<IGXEventTimer>(IID_IGXEventTimer)->Cancel(), GX_OK) << "a handle outlives its manager";
}

TEST_F(EventMgrTest, CallbackMayReleaseTheLastReferenceToTheManager) {
  // The timer thread cannot join itself: it is left to end on its own, and
  // drops the timers that remain as it ends.
  Lifetime lifetime;
  GXPtr<CountingCallback> callback = MakeCallback([&] { m_manager.reset(); }, &lifetime);
  GXPtr<IGXEvent> timer = Timer(GX_TIMER_PERIODIC, 10, callback.get());
  callback.reset();
  m_clock->Advance(10s);
  EXPECT_FALSE(m_manager);
  // Here the drop happens on the timer thread after the callback, at a moment this thread can't
  // know, so the test waits for the promise where the previous test could check directly.
  EXPECT_EQ(lifetime.ended.get_future().wait_for(kLiveness), std::future_status::ready);
}

TEST_F(EventMgrTest, CreateTimerAndAlarmRefuseBadArguments) {
  struct Case {
    unsigned long flags, seconds;
    HRESULT result;
  };
  // All rows pass a null callback, which is allowed for a timer that is merely waited on, so the
  // refusal must come from the flags or the seconds.
  const Case cases[] = {
      {GX_TIMER_PERIODIC, 0, GXE_NOTAVAILABLE},  // would never pause
      {4, 10, GXE_NONZERO_ARG},
      {GX_TIMER_PERIODIC | GX_TIMER_AT, 10, GXE_NONZERO_ARG},
  };
  for (const Case& c : cases) {
    // Starts as a non-null value so that the check below proves the function cleared the result on
    // failure. The value is compared, not used as a pointer.
    IGXEvent* handle = reinterpret_cast<IGXEvent*>(1);
    EXPECT_EQ(m_manager->CreateTimer(c.flags, c.seconds, nullptr, &handle), c.result) << c.flags;
    EXPECT_EQ(handle, nullptr);
  }
  EXPECT_EQ(m_manager->CreateTimer(GX_TIMER_ONCE, 1, nullptr, nullptr), GXE_POINTER);
  GXPtr<IGXObject> alarm;
  // Flag 1 is not one that an alarm knows. A null callback is not what is refused here: the flags
  // are looked at and named as the error.
  EXPECT_EQ(m_manager->CreateAlarm(1, 5, nullptr, alarm.put()), GXE_NONZERO_ARG);
  EXPECT_EQ(m_manager->CreateAlarm(0, 5, nullptr, nullptr), GXE_POINTER);
}

TEST_F(EventMgrTest, EventSignalsAWaiterOnAnotherThreadOnce) {
  GXPtr<IGXEvent> event;
  ASSERT_EQ(m_manager->CreateEvent(event.put()), GX_OK);
  unsigned long mask = 99;
  ASSERT_EQ(event->GetMask(&mask), GX_OK);
  EXPECT_EQ(mask, 0u) << "starts clear";

  // The wait may begin before or after Set below; the outcome must be the same, because a signal
  // set early is kept until someone takes it.
  auto waiter = std::async(std::launch::async, [&] {
    unsigned long got = 0;
    event->Get(1, &got);
    return got;
  });
  EXPECT_EQ(event->Set(), GX_OK);
  ASSERT_EQ(waiter.wait_for(kLiveness), std::future_status::ready);
  EXPECT_EQ(waiter.get(), GX_EVENT_SET);
  EXPECT_EQ(TakeMask(event.get()), 0u) << "the waiter took the signal";
}

TEST_F(EventMgrTest, EventKeepsItsSignalUntilTakenOrReset) {
  GXPtr<IGXEvent> event;
  ASSERT_EQ(m_manager->CreateEvent(event.put()), GX_OK);
  event->Set();
  unsigned long mask = 0;
  // GetMask looks without taking: the Get on the next line still finds the signal, whereas after a
  // Get the event is clear.
  event->GetMask(&mask);
  EXPECT_EQ(mask, GX_EVENT_SET);
  EXPECT_EQ(event->Get(1, &mask), GX_OK) << "a signal set before the wait is kept";
  EXPECT_EQ(mask, GX_EVENT_SET);

  event->Set();
  EXPECT_EQ(event->Reset(), GX_OK);
  EXPECT_EQ(TakeMask(event.get()), 0u);
}

TEST_F(EventMgrTest, WaitableTimerEndsAWaitWhenItsTimeComesOrWhenSet) {
  for (bool setEarly : {false, true}) {
    SCOPED_TRACE(setEarly ? "set before its time" : "its time came");
    // No callback: the timer acts as an event that signals itself, and Get is how its time is
    // noticed.
    GXPtr<IGXEvent> event = Timer(GX_TIMER_ONCE, 5, nullptr);
    auto waiter = std::async(std::launch::async, [&] {
      unsigned long got = 0;
      event->Get(1, &got);
      return got;
    });
    if (setEarly) {
      event->Set();
    } else {
      m_clock->Advance(5s);
    }
    ASSERT_EQ(waiter.wait_for(kLiveness), std::future_status::ready);
    // The mask tells the waiter why it woke: GX_EVENT_SET for an early Set, GX_EVENT_EXPIRED when
    // the five seconds ran out.
    EXPECT_EQ(waiter.get(), setEarly ? GX_EVENT_SET : GX_EVENT_EXPIRED);
  }
}

// GetEvent takes no thread argument and reads the bits of the thread that calls it, so the takes
// have to run on the worker while the post comes from outside. The worker stores its results in
// locals, which are read after join.
TEST_F(EventMgrTest, EventBitsPostedToAThreadAreTakenByItsGetEvent) {
  GXPtr<IGXModuleThread> threads;
  ASSERT_EQ(GXCreateModuleThread(threads.put()), GX_OK);
  constexpr unsigned long kSync = 0x4000000, kOther = 0x1;
  // Hands over a plain pointer with no reference of its own. It stays valid because the worker
  // keeps self until it has seen posted, which is set after SetEvent has returned.
  std::promise<IGXThread*> published;
  std::promise<void> posted;
  std::shared_future<void> wasPosted = posted.get_future().share();
  unsigned long first = 0, second = 99, afterClear = 99;
  HRESULT waitOnNothing = GX_OK;

  std::thread worker([&] {
    GXPtr<IGXThread> self;
    threads->GetCurrentThread(self.put());
    published.set_value(self.get());
    wasPosted.wait();
    // Both bits are waiting, 0x4000001 in all. A mask of kSync takes 0x4000000 and leaves 0x1
    // behind, which is what ClearEvents then has to remove for afterClear to be 0.
    m_manager->GetEvent(1, kSync, &first);     // posted before the wait: not lost
    m_manager->GetEvent(0, kSync, &second);    // taken: gone
    m_manager->ClearEvents(self.get());
    m_manager->GetEvent(0, kOther, &afterClear);
    // Waiting with an empty mask could never be satisfied, so it is refused instead of blocking
    // the thread for good.
    waitOnNothing = m_manager->GetEvent(1, 0, nullptr);
  });
  IGXThread* target = published.get_future().get();
  EXPECT_EQ(m_manager->SetEvent(target, kSync | kOther), GX_OK);
  posted.set_value();
  worker.join();

  EXPECT_EQ(first, kSync) << "only bits of the mask are taken";
  EXPECT_EQ(second, 0u);
  EXPECT_EQ(afterClear, 0u);
  EXPECT_EQ(waitOnNothing, GXE_NOTAVAILABLE);
  EXPECT_EQ(m_manager->SetEvent(nullptr, kSync), GXE_POINTER);
  EXPECT_EQ(m_manager->ClearEvents(nullptr), GXE_POINTER);
}

// No clock is passed, so the manager uses real time and this test takes about a second. It shows
// that the timer thread wakes by itself, without an Advance to drive it.
TEST(EventMgrRealClock, TimerFiresOnTheSteadyClock) {
  GXPtr<IGXEventMgr> manager;
  ASSERT_EQ(GXCreateEventMgr(manager.put()), GX_OK);
  GXPtr<IGXEvent> timer;
  ASSERT_EQ(manager->CreateTimer(GX_TIMER_ONCE, 1, nullptr, timer.put()), GX_OK);
  auto waiter = std::async(std::launch::async, [&] {
    unsigned long got = 0;
    timer->Get(1, &got);
    return got;
  });
  ASSERT_EQ(waiter.wait_for(kLiveness), std::future_status::ready);
  EXPECT_EQ(waiter.get(), GX_EVENT_EXPIRED);
}

// A context with a fixed table of objects.
class TableContext final : public IGXContext {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXContext, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT SetObject(const char* name, unsigned long, unsigned long, unsigned long, IGXObject* object,
                    unsigned long, unsigned long, unsigned long) override {
    // The table keeps a counted reference of its own, so the caller may release the object
    // afterwards. Setting a name again replaces the entry and releases the earlier object.
    m_objects[name] = GXPtr<IGXObject>::Share(object);
    return GX_OK;
  }
  // A copy of the stored pointer is made and detached, so the caller receives a reference to
  // release while the table keeps its own. For an unknown name the result is left unwritten.
  HRESULT GetObject(const char* name, unsigned long, unsigned long, unsigned long, IGXObject** out,
                    unsigned long) override {
    auto it = m_objects.find(name);
    if (it == m_objects.end()) return GXE_NOTAVAILABLE;
    *out = GXPtr<IGXObject>(it->second).detach();
    return GX_OK;
  }
  // Succeeds for a name that is not in the table too, since erasing an absent key from a map does
  // nothing.
  HRESULT RemoveObject(const char* name) override {
    m_objects.erase(name);
    return GX_OK;
  }

 private:
  ~TableContext() = default;
  GXBasic m_ref;
  std::map<std::string, GXPtr<IGXObject>> m_objects;
};

// The event is made by whichever manager the context holds under the name "IID_IGXEventMgr". The
// same call is made before and after that entry exists, so the change from refusal to success
// comes from the entry alone.
TEST(ContextCreateEvent, UsesTheContextsEventManager) {
  GXPtr<TableContext> context = GXPtr<TableContext>::Adopt(new TableContext);
  GXPtr<IGXEvent> event;
  EXPECT_EQ(GXContextCreateEvent(context.get(), event.put()), GXE_NOTAVAILABLE) << "no manager yet";
  EXPECT_EQ(GXContextCreateEvent(nullptr, event.put()), GXE_NOTAVAILABLE);
  EXPECT_EQ(GXContextCreateEvent(context.get(), nullptr), GXE_POINTER);

  GXPtr<IGXEventMgr> manager;
  ASSERT_EQ(GXCreateEventMgr(manager.put()), GX_OK);
  context->SetObject("IID_IGXEventMgr", 0, 0, 0, manager.get(), 0, 0, 0);
  ASSERT_EQ(GXContextCreateEvent(context.get(), event.put()), GX_OK);
  event->Set();
  unsigned long mask = 0;
  event->Get(1, &mask);
  EXPECT_EQ(mask, GX_EVENT_SET);
}

}  // namespace
