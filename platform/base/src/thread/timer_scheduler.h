// GXTimerScheduler: the event manager's timer thread and its queue of timers
// ordered by due time (ties in creation order).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "event_signal.h"
#include "gx/eventmgr.h"
#include "gx/ptr.h"

struct GXTimerEntry {
  using Key = std::pair<uint64_t, uint64_t>;  // due time (ms), creation number

  Key key{};
  uint64_t periodMs = 0;  // 0: fires once
  uint64_t notBeforeWallMs = 0;  // a timer at a wall time: not before it, by the wall clock (0: none)
  GXPtr<IGXEventTimerCallback> callback;
  std::shared_ptr<GXEventSignal> signal;
  bool queued = false;
  bool stopped = false;  // cancelled, fired once, or the scheduler stopped
};

class GXTimerScheduler final : private GXClockSleeper,
                               public std::enable_shared_from_this<GXTimerScheduler> {
 public:
  explicit GXTimerScheduler(std::shared_ptr<GXClock> clock);

  // Starts the timer thread; false when it cannot be started. The thread
  // holds the scheduler until it ends, so Stop must follow a successful Start.
  bool Start();
  // Stops the thread after a running callback returns and drops every timer;
  // joins it, or detaches it when called on the timer thread.
  void Stop();

  // A timer due after `delayMs`, then every `periodMs` when that is not 0.
  // With `notBeforeWallMs`, a timer that comes due while the wall clock
  // still shows an earlier time waits again for the rest (the two clocks
  // drift apart, and the wall clock is stepped). Null when the scheduler
  // has stopped. Throws std::bad_alloc.
  std::shared_ptr<GXTimerEntry> Add(uint64_t delayMs, uint64_t periodMs,
                                    IGXEventTimerCallback* callback,
                                    std::shared_ptr<GXEventSignal> signal, uint64_t notBeforeWallMs = 0);
  // Stops a timer: it is never started again. With `waitForRunning`, also
  // waits until its callback is not running, unless called on the timer thread.
  void Cancel(const std::shared_ptr<GXTimerEntry>& entry, bool waitForRunning);

  // Milliseconds from now until a wall time (0 when it has passed).
  uint64_t DelayUntilWall(uint64_t wallMs) const;
  // The clock's milliseconds now.
  uint64_t NowMs() const { return m_clock->NowMs(); }

 private:
  void Run();
  void FireFirst(std::unique_lock<std::mutex>& hold);
  bool WaitsForTheWallClock(const std::shared_ptr<GXTimerEntry>& entry);
  void Enqueue(const std::shared_ptr<GXTimerEntry>& entry);
  void DropAll(std::unique_lock<std::mutex>& hold);
  bool SettledLocked() const;
  bool OnTimerThread() const;
  void OnClockMoved() override;
  void SettleAfterClock() override;

  const std::shared_ptr<GXClock> m_clock;
  mutable std::mutex m_mutex;  // guards everything below and every entry
  std::condition_variable m_wake;      // to the timer thread: new timer, clock moved, stop
  std::condition_variable m_progress;  // from it: a callback ended, or nothing is due
  std::map<GXTimerEntry::Key, std::shared_ptr<GXTimerEntry>> m_queue;
  uint64_t m_nextNumber = 0;
  const GXTimerEntry* m_running = nullptr;
  // The due time the timer thread waits for (GXClock::kNever: none); 0 while
  // it does not wait. A timer due no earlier needs no wake-up: the thread
  // looks at the queue again before it waits next.
  uint64_t m_sleepingUntil = 0;
  bool m_stop = false;
  std::thread m_thread;
  std::thread::id m_threadId;
};
