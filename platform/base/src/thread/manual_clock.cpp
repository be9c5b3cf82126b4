// GXManualClock: a clock that tests move by hand.
#include <algorithm>

#include "gx/thread.h"

GXManualClock::GXManualClock(uint64_t wallStartMs) : m_wallStartMs(wallStartMs) {}

void GXManualClock::Advance(std::chrono::milliseconds by) {
  // A negative step counts as 0: NowMs never goes back, though the waiters are still woken.
  const uint64_t step = by.count() > 0 ? static_cast<uint64_t>(by.count()) : 0;
  std::lock_guard<std::mutex> schedulers(m_schedulersMutex);
  {
    std::lock_guard<std::mutex> sleepers(m_sleepersMutex);
    // The time moves before any sleeper is notified. OnClockMoved then takes the sleeper's mutex,
    // so a sleeper either sees the new time or is already waiting and gets woken. Holding
    // m_sleepersMutex keeps RemoveSleeper from returning while its pointer is in use.
    m_nowMs.fetch_add(step);
    for (GXClockSleeper* sleeper : m_sleepers) sleeper->OnClockMoved();
  }
  // m_sleepersMutex is free again here, so work set off by a scheduler can add or remove sleepers.
  // Schedulers are handled one at a time, each settled before the next is told.
  for (GXClockSleeper* scheduler : m_schedulers) {
    scheduler->OnClockMoved();
    scheduler->SettleAfterClock();
  }
}

void GXManualClock::StepWall(std::chrono::milliseconds by) {
  // A negative step works through unsigned wrap-around: adding -1000 as uint64_t takes 1000 off.
  // NowMs and its deadlines are not touched.
  m_wallStartMs.fetch_add(static_cast<uint64_t>(static_cast<int64_t>(by.count())));
}

uint64_t GXManualClock::NowMs() const { return m_nowMs.load(); }

uint64_t GXManualClock::WallMs() const { return m_wallStartMs.load() + m_nowMs.load(); }

// Time moves only in Advance, which wakes every registered waiter, so a wait
// needs no time limit of its own.
void GXManualClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::condition_variable& cv,
                              uint64_t deadlineMs) {
  // Waits at most once and may return early, so callers must test their condition again in a loop.
  if (deadlineMs <= NowMs()) return;
  cv.wait(lock);
}

bool GXManualClock::AwaitSleepers(std::size_t count, std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> hold(m_sleepersMutex);
  // The limit runs in real time, not on this clock; false means that it passed with too few
  // sleepers.
  return m_sleepersChanged.wait_for(hold, limit, [&] { return m_sleepers.size() >= count; });
}

void GXManualClock::AddSleeper(GXClockSleeper* sleeper) {
  {
    std::lock_guard<std::mutex> hold(m_sleepersMutex);
    m_sleepers.push_back(sleeper);
  }
  m_sleepersChanged.notify_all();
}

void GXManualClock::RemoveSleeper(GXClockSleeper* sleeper) {
  std::lock_guard<std::mutex> hold(m_sleepersMutex);
  std::erase(m_sleepers, sleeper);
}

void GXManualClock::AddScheduler(GXClockSleeper* scheduler) {
  std::lock_guard<std::mutex> hold(m_schedulersMutex);
  m_schedulers.push_back(scheduler);
}

void GXManualClock::RemoveScheduler(GXClockSleeper* scheduler) {
  std::lock_guard<std::mutex> hold(m_schedulersMutex);
  std::erase(m_schedulers, scheduler);
}
