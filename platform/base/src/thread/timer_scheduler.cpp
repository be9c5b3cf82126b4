// GXTimerScheduler: runs due timers one at a time on its own thread. Callbacks
// run without the scheduler's lock, so they may create and cancel timers.
#include "timer_scheduler.h"

#include <system_error>
#include <vector>

namespace {

uint64_t SaturatingAdd(uint64_t a, uint64_t b) { return b > GXClock::kNever - a ? GXClock::kNever : a + b; }

}  // namespace

GXTimerScheduler::GXTimerScheduler(std::shared_ptr<GXClock> clock) : m_clock(std::move(clock)) {}

bool GXTimerScheduler::Start() {
  m_clock->AddScheduler(this);
  try {
    // The thread keeps the scheduler alive, so it may outlive a Stop that
    // detached it.
    m_thread = std::thread([self = shared_from_this()] { self->Run(); });
  } catch (const std::system_error&) {
    m_clock->RemoveScheduler(this);
    return false;
  }
  std::lock_guard<std::mutex> hold(m_mutex);
  m_threadId = m_thread.get_id();
  return true;
}

void GXTimerScheduler::Stop() {
  bool onTimerThread = false;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_stop) return;
    m_stop = true;
    onTimerThread = OnTimerThread();
  }
  m_wake.notify_all();
  m_progress.notify_all();  // releases a clock's Advance that waits on us
  m_clock->RemoveScheduler(this);
  if (!m_thread.joinable()) return;
  if (onTimerThread) {
    m_thread.detach();
  } else {
    m_thread.join();
  }
}

std::shared_ptr<GXTimerEntry> GXTimerScheduler::Add(uint64_t delayMs, uint64_t periodMs,
                                                    IGXEventTimerCallback* callback,
                                                    std::shared_ptr<GXEventSignal> signal,
                                                    uint64_t notBeforeWallMs) {
  auto entry = std::make_shared<GXTimerEntry>();
  entry->periodMs = periodMs;
  entry->notBeforeWallMs = notBeforeWallMs;
  entry->callback = GXPtr<IGXEventTimerCallback>::Share(callback);
  entry->signal = std::move(signal);
  bool wake = false;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_stop) return nullptr;  // the callback's reference goes with `entry`, unlocked
    entry->key = {SaturatingAdd(m_clock->NowMs(), delayMs), m_nextNumber++};
    Enqueue(entry);
    wake = m_sleepingUntil != 0 && entry->key.first < m_sleepingUntil;
  }
  if (wake) m_wake.notify_all();
  return entry;
}

void GXTimerScheduler::Cancel(const std::shared_ptr<GXTimerEntry>& entry, bool waitForRunning) {
  // Released after the lock: a callback's destructor may release timers too.
  GXPtr<IGXEventTimerCallback> dropped;
  std::unique_lock<std::mutex> hold(m_mutex);
  if (!entry->stopped) {
    entry->stopped = true;
    if (entry->queued) {
      m_queue.erase(entry->key);
      entry->queued = false;
    }
    dropped = std::move(entry->callback);
  }
  if (waitForRunning && !OnTimerThread()) {
    m_progress.wait(hold, [&] { return m_running != entry.get(); });
  }
  hold.unlock();
}

uint64_t GXTimerScheduler::DelayUntilWall(uint64_t wallMs) const {
  const uint64_t now = m_clock->WallMs();
  return wallMs > now ? wallMs - now : 0;
}

void GXTimerScheduler::Run() {
  std::unique_lock<std::mutex> hold(m_mutex);
  while (!m_stop) {
    if (!m_queue.empty() && m_queue.begin()->first.first <= m_clock->NowMs()) {
      FireFirst(hold);
      continue;
    }
    m_progress.notify_all();
    const uint64_t due = m_queue.empty() ? GXClock::kNever : m_queue.begin()->first.first;
    m_sleepingUntil = due;
    m_clock->WaitUntil(hold, m_wake, due);
    m_sleepingUntil = 0;
  }
  DropAll(hold);
}

void GXTimerScheduler::FireFirst(std::unique_lock<std::mutex>& hold) {
  std::shared_ptr<GXTimerEntry> entry = m_queue.begin()->second;
  m_queue.erase(m_queue.begin());
  entry->queued = false;
  if (WaitsForTheWallClock(entry)) return;
  GXPtr<IGXEventTimerCallback> callback;
  if (entry->periodMs != 0) {
    // Requeued before the call, so that the callback can cancel it; the due
    // time advances by whole periods, which keeps the rate.
    entry->key = {SaturatingAdd(entry->key.first, entry->periodMs), m_nextNumber++};
    Enqueue(entry);
    callback = entry->callback;
  } else {
    entry->stopped = true;
    callback = std::move(entry->callback);
  }
  m_running = entry.get();
  hold.unlock();

  entry->signal->Raise(GX_EVENT_EXPIRED);
  if (callback) callback->Execute();
  callback.reset();

  hold.lock();
  m_running = nullptr;
  m_progress.notify_all();
}

bool GXTimerScheduler::WaitsForTheWallClock(const std::shared_ptr<GXTimerEntry>& entry) {
  // The delay was measured once, on the monotonic clock; the wall time is
  // what the caller asked for.
  const uint64_t wall = m_clock->WallMs();
  if (entry->notBeforeWallMs <= wall) return false;
  entry->key = {SaturatingAdd(m_clock->NowMs(), entry->notBeforeWallMs - wall), m_nextNumber++};
  Enqueue(entry);
  return true;
}

void GXTimerScheduler::Enqueue(const std::shared_ptr<GXTimerEntry>& entry) {
  m_queue.emplace(entry->key, entry);
  entry->queued = true;
}

void GXTimerScheduler::DropAll(std::unique_lock<std::mutex>& hold) {
  std::vector<GXPtr<IGXEventTimerCallback>> callbacks;
  for (auto& [key, entry] : m_queue) {
    entry->queued = false;
    entry->stopped = true;
    callbacks.push_back(std::move(entry->callback));
  }
  m_queue.clear();
  hold.unlock();
  callbacks.clear();
  hold.lock();
}

bool GXTimerScheduler::SettledLocked() const {
  if (m_stop) return true;
  if (m_running) return false;
  return m_queue.empty() || m_queue.begin()->first.first > m_clock->NowMs();
}

bool GXTimerScheduler::OnTimerThread() const { return std::this_thread::get_id() == m_threadId; }

void GXTimerScheduler::OnClockMoved() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_wake.notify_all();
}

void GXTimerScheduler::SettleAfterClock() {
  std::unique_lock<std::mutex> hold(m_mutex);
  if (OnTimerThread()) return;
  m_progress.wait(hold, [this] { return SettledLocked(); });
}
