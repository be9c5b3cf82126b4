// An event manager for tests: every call is passed on to a real one, and
// the timers asked for are recorded (flags, seconds). With keepHandles set it
// also keeps a reference to every timer handle it gives out, as a manager
// that lists its timers would; a timer then runs on until it is cancelled,
// whatever its owner releases.
#pragma once

#include <utility>
#include <vector>

#include "gx/basic.h"
#include "gx/eventmgr.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"

class GXForwardingEventMgr final : public IGXEventMgr {
 public:
  explicit GXForwardingEventMgr(IGXEventMgr* real, bool keepHandles = false)
      : m_real(GXPtr<IGXEventMgr>::Share(real)), m_keepHandles(keepHandles) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT CreateEvent(IGXEvent** out) override { return m_real->CreateEvent(out); }
  HRESULT CreateTimer(unsigned long flags, unsigned long seconds, IGXEventTimerCallback* callback,
                      IGXEvent** out) override {
    timers.push_back({flags, seconds});
    HRESULT hr = m_real->CreateTimer(flags, seconds, callback, out);
    if (hr == GX_OK && m_keepHandles && out && *out) handles.push_back(GXPtr<IGXEvent>::Share(*out));
    return hr;
  }
  HRESULT GetEvent(unsigned long wait, unsigned long mask, unsigned long* received) override {
    return m_real->GetEvent(wait, mask, received);
  }
  HRESULT SetEvent(IGXThread* thread, unsigned long mask) override { return m_real->SetEvent(thread, mask); }
  HRESULT ClearEvents(IGXThread* thread) override { return m_real->ClearEvents(thread); }
  HRESULT CreateAlarm(unsigned long flags, unsigned long seconds, IGXEventTimerCallback* callback,
                      IGXObject** out) override {
    return m_real->CreateAlarm(flags, seconds, callback, out);
  }
  HRESULT GetClockMs(uint64_t* out) override { return m_real->GetClockMs(out); }

  // The kept timers that came due since the last call (each takes its signal).
  size_t TimersDue() {
    size_t due = 0;
    for (const GXPtr<IGXEvent>& handle : handles) {
      unsigned long mask = 0;
      if (handle->Get(0, &mask) == GX_OK && (mask & GX_EVENT_EXPIRED)) ++due;
    }
    return due;
  }

  std::vector<std::pair<unsigned long, unsigned long>> timers;
  std::vector<GXPtr<IGXEvent>> handles;

 private:
  ~GXForwardingEventMgr() = default;
  GXBasic m_ref;
  GXPtr<IGXEventMgr> m_real;
  const bool m_keepHandles;
};
