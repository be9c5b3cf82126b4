// The timer list: armed events by next firing time, earliest first (an equal
// time behind those already there), and one engine timer at the head's time.
// The engine timer only wakes the service's own timer thread, which sets the
// due events one after another: a slow request or mail holds up the next
// event of this module, never the engine's other timers.
#include <new>
#include <vector>

#include "appevent_service.h"
#include "gx/iids.h"

namespace gx::ae1 {
namespace {

// Wakes the service while it is attached; the timer holds this, never the
// service.
class TimerCallback final : public IGXEventTimerCallback {
 public:
  explicit TimerCallback(GXAppEvent* service) : m_service(service) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventTimerCallback, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Execute() override {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_service) m_service->TimerDue();
    return GX_OK;
  }
  void Detach() {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_service = nullptr;
  }

 private:
  ~TimerCallback() = default;
  GXBasic m_ref;
  std::mutex m_mutex;
  GXAppEvent* m_service;
};

}  // namespace

void GXAppEvent::Arm(const EventRef& event) {
  if (!event->hasTime || m_stopped) return;
  const time_t next = event->time.CalcNextTimeout(Now());
  if (next == 0) return;
  std::lock_guard<std::mutex> hold(m_timerMutex);
  if (event->listed || m_stopped) return;
  event->position = m_timerList.emplace(next, event);
  event->listed = true;
  if (event->position == m_timerList.begin()) RestartTimerLocked();
}

void GXAppEvent::Disarm(const EventRef& event) {
  EventRef dropped;
  std::lock_guard<std::mutex> hold(m_timerMutex);
  if (!event->listed) return;
  const bool head = event->position == m_timerList.begin();
  dropped = std::move(event->position->second);
  m_timerList.erase(event->position);
  event->listed = false;
  if (head) RestartTimerLocked();
}

void GXAppEvent::RestartTimerLocked() {
  GXPtr<IGXEvent> old;
  std::swap(old, m_timer);
  if (m_stopped || m_timerList.empty() || !m_parts.events) return;
  if (!m_timerCallback) m_timerCallback = GXPtr<IGXEventTimerCallback>::Adopt(new (std::nothrow) TimerCallback(this));
  if (!m_timerCallback) return;
  const time_t head = m_timerList.begin()->first;
  m_parts.events->CreateTimer(GX_TIMER_AT, static_cast<unsigned long>(head), m_timerCallback.get(), m_timer.put());
}

void GXAppEvent::TimerDue() {
  std::lock_guard<std::mutex> hold(m_timerMutex);
  m_timerDue = true;
  m_timerWake.notify_all();
}

void GXAppEvent::TimerLoop() {
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(m_timerMutex);
      m_timerWake.wait(hold, [&] { return m_timerDue || m_stopped; });
      if (m_stopped) break;
      m_timerDue = false;
    }
    RunDue();
  }
  GXPtr<IGXEventTimerCallback> callback;
  {
    std::lock_guard<std::mutex> hold(m_timerMutex);
    callback = m_timerCallback;
  }
  // Not under the timer mutex: a running callback holds its own, then that one.
  if (callback) static_cast<TimerCallback*>(callback.get())->Detach();
}

void GXAppEvent::RunDue() {
  std::vector<EventRef> due;
  {
    std::lock_guard<std::mutex> hold(m_timerMutex);
    const time_t now = Now();
    while (!m_timerList.empty() && m_timerList.begin()->first <= now) {
      EventRef event = std::move(m_timerList.begin()->second);
      m_timerList.erase(m_timerList.begin());
      event->listed = false;
      due.push_back(std::move(event));
    }
    RestartTimerLocked();
  }
  if (due.empty()) {
    Log(GXE_AE1_NOTHINGDUE, "");
    return;
  }
  for (const EventRef& event : due) {
    if (event->removed || m_stopped) continue;
    Set(*event, 0, nullptr);
    if (event->enable == 1) Arm(event);
  }
}

}  // namespace gx::ae1
