// The timer list: armed events by next firing time, earliest first (an
// equal time behind those already there), and one engine timer at the
// head's time.
#include <vector>

#include "appevent_mgr.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "timer_callback.h"

namespace gx::ae2 {

void GXAppEventMgr::Arm(const EventRef& event) {
  if (!event->hasTime || m_stopped) return;
  const time_t next = event->time.CalcNextTimeout(Now());
  if (next == 0) return;
  std::lock_guard<std::mutex> hold(m_timerMutex);
  if (event->listed || m_stopped) return;
  event->next = next;
  event->position = m_timerList.emplace(next, event);  // behind the equal times
  event->listed = true;
  if (event->position == m_timerList.begin()) RestartTimerLocked();
}

void GXAppEventMgr::Disarm(const EventRef& event) {
  EventRef dropped;  // the list's reference, let go after the mutex
  std::lock_guard<std::mutex> hold(m_timerMutex);
  if (!event->listed) return;
  const bool head = event->position == m_timerList.begin();
  dropped = std::move(event->position->second);
  m_timerList.erase(event->position);
  event->listed = false;
  event->next = 0;
  if (head) RestartTimerLocked();
}

void GXAppEventMgr::RestartTimerLocked() {
  GXPtr<IGXEvent> old;
  std::swap(old, m_timer);  // released: that timer no longer fires
  if (m_stopped || m_timerList.empty() || !m_services.events || !m_timerCallback) return;
  const time_t head = m_timerList.begin()->first;
  m_services.events->CreateTimer(GX_TIMER_AT, static_cast<unsigned long>(head), m_timerCallback.get(), m_timer.put());
}

void GXAppEventMgr::Timer() {
  std::vector<EventRef> due;
  {
    std::lock_guard<std::mutex> hold(m_timerMutex);
    const time_t now = Now();
    while (!m_timerList.empty() && m_timerList.begin()->first <= now) {
      EventRef event = std::move(m_timerList.begin()->second);
      m_timerList.erase(m_timerList.begin());
      event->listed = false;
      event->next = 0;
      due.push_back(std::move(event));
    }
    RestartTimerLocked();
  }
  if (due.empty()) {
    Log(GXE_AE2_NOTHINGDUE, GX_SEV_WARNING, "");
    return;
  }
  for (const EventRef& event : due) {
    if (event->removed) continue;
    EnqueueFiring(event);
    if (event->enable == 1) Arm(event);
  }
}

}  // namespace gx::ae2
