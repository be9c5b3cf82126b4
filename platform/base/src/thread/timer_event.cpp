// GXTimerEvent: a timer's handle. It is the event the timer signals; its
// last Release stops the timer.
#include "timer_event.h"

#include <new>

#include "event_face.h"
#include "gx/iids.h"
#include "gx/object.h"

namespace {

class GXTimerEvent final : public GXEventFace<IGXEventTimer> {
 public:
  GXTimerEvent(std::shared_ptr<GXEventSignal> signal, std::shared_ptr<GXTimerScheduler> scheduler)
      : GXEventFace(std::move(signal)), m_scheduler(std::move(scheduler)) {}

  void Arm(std::shared_ptr<GXTimerEntry> entry) { m_entry = std::move(entry); }
  const std::shared_ptr<GXEventSignal>& Signal() const { return m_signal; }

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this},
                         {&IID_IGXObject, this},
                         {&IID_IGXEvent, this},
                         {&IID_IGXEventTimer, this}});
  }

  unsigned long Release() override {
    const unsigned long n = m_ref.DecrRefCount();
    if (n == 0) delete this;
    return n;
  }

  HRESULT Cancel() override {
    m_scheduler->Cancel(m_entry, true);
    return GX_OK;
  }

 private:
  // Does not wait for a running callback: the last Release may come under a
  // lock that the callback is waiting for.
  ~GXTimerEvent() {
    if (m_entry) m_scheduler->Cancel(m_entry, false);
  }

  const std::shared_ptr<GXTimerScheduler> m_scheduler;
  std::shared_ptr<GXTimerEntry> m_entry;
};

}  // namespace

HRESULT GXCreateTimerEvent(const std::shared_ptr<GXTimerScheduler>& scheduler, uint64_t delayMs,
                           uint64_t periodMs, IGXEventTimerCallback* callback, IGXEventTimer** out,
                           uint64_t notBeforeWallMs) {
  *out = nullptr;
  try {
    GXPtr<GXTimerEvent> handle =
        GXPtr<GXTimerEvent>::Adopt(new GXTimerEvent(std::make_shared<GXEventSignal>(), scheduler));
    std::shared_ptr<GXTimerEntry> entry = scheduler->Add(delayMs, periodMs, callback, handle->Signal(), notBeforeWallMs);
    if (!entry) return GXE_NOTAVAILABLE;
    handle->Arm(std::move(entry));
    *out = handle.detach();
    return GX_OK;
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
}
