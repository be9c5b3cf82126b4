// GXEventMgr: the event manager object the engine host registers as
// "IID_IGXEventMgr".
#include <new>
#include <utility>

#include "gx/iids.h"
#include "gx/object.h"
#include "plain_event.h"
#include "thread_object.h"
#include "timer_event.h"
#include "timer_scheduler.h"

namespace {

constexpr uint64_t kMsPerSecond = 1000;

// Stops at kNever where the multiplication would wrap round to a short delay.
uint64_t SecondsToMs(unsigned long seconds) {
  const uint64_t s = seconds;
  return s > GXClock::kNever / kMsPerSecond ? GXClock::kNever : s * kMsPerSecond;
}

class GXEventMgr final : public IGXEventMgr {
 public:
  explicit GXEventMgr(std::shared_ptr<GXTimerScheduler> scheduler) : m_scheduler(std::move(scheduler)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventMgr, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT CreateEvent(IGXEvent** out) override {
    if (!out) return GXE_POINTER;
    return GXCreatePlainEvent(out);
  }

  HRESULT CreateTimer(unsigned long flags, unsigned long seconds, IGXEventTimerCallback* callback,
                      IGXEvent** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    uint64_t delayMs = 0, periodMs = 0, wallMs = 0;
    switch (flags) {
      case GX_TIMER_ONCE:
        delayMs = SecondsToMs(seconds);
        break;
      case GX_TIMER_PERIODIC:
        if (seconds == 0) return GXE_NOTAVAILABLE;  // would run without pause
        // The first run also comes one full period after creation, not at once.
        delayMs = periodMs = SecondsToMs(seconds);
        break;
      case GX_TIMER_AT:
        // Here seconds is a point in wall-clock time, not a delay. The scheduler turns it into a
        // delay, and the time itself is handed on too; for the other kinds it stays 0.
        wallMs = SecondsToMs(seconds);
        delayMs = m_scheduler->DelayUntilWall(wallMs);
        break;
      default:
        return GXE_NONZERO_ARG;
    }
    IGXEventTimer* handle = nullptr;
    const HRESULT result = GXCreateTimerEvent(m_scheduler, delayMs, periodMs, callback, &handle, wallMs);
    *out = handle;
    return result;
  }

  // Takes bits posted to the calling thread, which gets an adopted object if it had none. Without
  // a wait, 0 in received means that no bit of the mask was pending.
  HRESULT GetEvent(unsigned long wait, unsigned long mask, unsigned long* received) override {
    if (received) *received = 0;
    if (wait && mask == 0) return GXE_NOTAVAILABLE;  // nothing could ever end the wait
    GXThreadObject* self = GXCurrentThreadObject();
    if (!self) return GXE_OUTOFMEMORY;
    const unsigned long taken = self->TakeEvents(mask, wait != 0);
    if (received) *received = taken;
    return GX_OK;
  }

  HRESULT SetEvent(IGXThread* thread, unsigned long mask) override {
    GXThreadObject* target = nullptr;
    // Resolve takes no reference, so the caller must keep the thread object alive during the call.
    if (HRESULT r = Resolve(thread, &target); r != GX_OK) return r;
    target->PostEvents(mask);
    return GX_OK;
  }

  HRESULT ClearEvents(IGXThread* thread) override {
    GXThreadObject* target = nullptr;
    if (HRESULT r = Resolve(thread, &target); r != GX_OK) return r;
    target->ClearEvents();
    return GX_OK;
  }

  HRESULT CreateAlarm(unsigned long flags, unsigned long seconds, IGXEventTimerCallback* callback,
                      IGXObject** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    // The milliseconds flag is the only one accepted and cannot be combined with others.
    if (flags != 0 && flags != GX_ALARM_MILLISECONDS) return GXE_NONZERO_ARG;
    IGXEventTimer* handle = nullptr;
    // A value of 1500 is a delay of 1500 ms with the flag and of 1,500,000 ms without it.
    const uint64_t delayMs = flags == GX_ALARM_MILLISECONDS ? seconds : SecondsToMs(seconds);
    // Period 0, as for GX_TIMER_ONCE: an alarm does not repeat.
    const HRESULT result = GXCreateTimerEvent(m_scheduler, delayMs, 0, callback, &handle);
    *out = handle;
    return result;
  }

  HRESULT GetClockMs(uint64_t* out) override {
    if (!out) return GXE_POINTER;
    *out = m_scheduler->NowMs();
    return GX_OK;
  }

 private:
  // Stops the scheduler explicitly instead of leaving it to the shared pointer, which others may
  // hold as well.
  ~GXEventMgr() { m_scheduler->Stop(); }

  // A null thread and a thread object of another class get different errors: From yields null for
  // the latter.
  static HRESULT Resolve(IGXThread* thread, GXThreadObject** out) {
    if (!thread) return GXE_POINTER;
    *out = GXThreadObject::From(thread);
    return *out ? GX_OK : GXE_NOTAVAILABLE;
  }

  GXBasic m_ref;
  const std::shared_ptr<GXTimerScheduler> m_scheduler;
};

}  // namespace

HRESULT GXCreateEventMgr(IGXEventMgr** out, std::shared_ptr<GXClock> clock) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  std::shared_ptr<GXTimerScheduler> scheduler;
  try {
    // A null clock selects the real one.
    scheduler = std::make_shared<GXTimerScheduler>(clock ? std::move(clock) : GXSteadyClock());
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  // Started before the manager is made, so a manager never exists with a scheduler that failed to
  // start.
  if (!scheduler->Start()) return GXE_NOTAVAILABLE;
  *out = new (std::nothrow) GXEventMgr(scheduler);
  if (!*out) {
    // No manager was made whose destructor would do this, so the running scheduler must be stopped
    // here.
    scheduler->Stop();
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}
