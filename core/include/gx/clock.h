// The clock that measures the thread service's time-outs and the event
// manager's timers: the real monotonic clock, or a driven one for tests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Something that waits on a clock and must be woken when a driven clock moves.
class GXClockSleeper {
 public:
  // The clock's time has moved; wake the waiting thread (take the mutex it
  // waits with, notify its condition variable). Must not block for long.
  virtual void OnClockMoved() = 0;
  // Called by GXManualClock::Advance after OnClockMoved on schedulers:
  // returns once all work due at the clock's new time is done.
  virtual void SettleAfterClock() {}

 protected:
  ~GXClockSleeper() = default;
};

// The time source of the thread service and the event manager. Times are
// milliseconds; NowMs has an arbitrary origin and never goes back.
class GXClock {
 public:
  static constexpr uint64_t kNever = UINT64_MAX;

  virtual ~GXClock() = default;

  virtual uint64_t NowMs() const = 0;
  // Milliseconds since 1970-01-01 UTC, for timers set at an absolute time.
  virtual uint64_t WallMs() const = 0;
  // Blocks on `cv`, whose mutex `lock` holds, until notified or until NowMs()
  // reaches `deadlineMs` (kNever: no deadline). May return early; callers
  // test their condition and the time in a loop.
  virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                         uint64_t deadlineMs) = 0;

  // A driven clock wakes registered sleepers when it moves; the real clock
  // needs no registration. Sleepers register for the length of one wait,
  // before taking the mutex they wait with.
  virtual void AddSleeper(GXClockSleeper* sleeper) { (void)sleeper; }
  virtual void RemoveSleeper(GXClockSleeper* sleeper) { (void)sleeper; }
  // Schedulers (a timer thread) stay registered for their life; a driven
  // clock's Advance waits until they have done the work that became due.
  virtual void AddScheduler(GXClockSleeper* scheduler) { (void)scheduler; }
  virtual void RemoveScheduler(GXClockSleeper* scheduler) { (void)scheduler; }
};

// The real monotonic clock (one shared instance).
std::shared_ptr<GXClock> GXSteadyClock();

// A clock that moves only when told to, for tests. Advance() moves it, wakes
// every thread waiting on it and returns once every scheduler on it (each
// event manager made with it) has run the timers that became due, in order.
// Advance must not be called from a timer callback of a manager on this
// clock, and such a callback must not create a manager on it or destroy
// another one (Advance holds the clock's schedulers while it waits).
class GXManualClock final : public GXClock {
 public:
  // The wall time the clock starts at; its monotonic time starts at 0.
  explicit GXManualClock(uint64_t wallStartMs = 1'700'000'000'000ULL);

  void Advance(std::chrono::milliseconds by);
  // Moves the wall clock alone (forward or back), as a step of the system
  // clock does; the monotonic time and the timers due on it stay.
  void StepWall(std::chrono::milliseconds by);
  // Blocks until at least `count` threads wait on this clock (in Wait or
  // Sleep), so that a test moves it only once they wait; false when `limit`
  // of real time passes first.
  bool AwaitSleepers(std::size_t count, std::chrono::milliseconds limit);

  uint64_t NowMs() const override;
  uint64_t WallMs() const override;
  void WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                 uint64_t deadlineMs) override;
  void AddSleeper(GXClockSleeper* sleeper) override;
  void RemoveSleeper(GXClockSleeper* sleeper) override;
  void AddScheduler(GXClockSleeper* scheduler) override;
  void RemoveScheduler(GXClockSleeper* scheduler) override;

 private:
  std::atomic<uint64_t> m_wallStartMs;
  std::atomic<uint64_t> m_nowMs{0};
  // Two lists, so that a thread may begin or end a wait while Advance waits
  // for the schedulers (a timer callback may wait on the thread service).
  std::mutex m_sleepersMutex;  // taken briefly
  std::condition_variable m_sleepersChanged;
  std::vector<GXClockSleeper*> m_sleepers;
  std::mutex m_schedulersMutex;  // held for a whole Advance
  std::vector<GXClockSleeper*> m_schedulers;
};
