// GXModuleThread: the thread service object the engine host registers as
// "IID_IGXModuleThread".
#include <new>
#include <thread>
#include <utility>

#include "deadline.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "thread_object.h"

namespace {

// A sleeper of its own, so that Sleep leaves the thread's posts alone.
class PlainSleep final : private GXClockSleeper {
 public:
  void Until(GXClock& clock, uint64_t deadlineMs) {
    // Registered before the time is checked, so no Advance is missed, and outside m_mutex: Advance
    // holds the clock's lock while it takes m_mutex in OnClockMoved, and the reverse order here
    // could deadlock. Removal follows the same rule.
    clock.AddSleeper(this);
    {
      std::unique_lock<std::mutex> hold(m_mutex);
      while (clock.NowMs() < deadlineMs) clock.WaitUntil(hold, m_changed, deadlineMs);
    }
    clock.RemoveSleeper(this);
  }

 private:
  void OnClockMoved() override {
    // Without the lock, the notification could fall between the time check and the wait in Until
    // and be lost.
    std::lock_guard<std::mutex> hold(m_mutex);
    m_changed.notify_all();
  }

  std::mutex m_mutex;
  std::condition_variable m_changed;
};

class GXModuleThread final : public IGXModuleThread {
 public:
  explicit GXModuleThread(std::shared_ptr<GXClock> clock) : m_clock(std::move(clock)) {}

  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXModuleThread, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT CreateThread(IGXThread** out, GXThreadProc procedure, void* argument) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    // A null procedure would make the constructor mark the object as adopted, which can never be
    // started. The new thread object does not run until its Start is called.
    if (!procedure) return GXE_POINTER;
    *out = new (std::nothrow) GXThreadObject(procedure, argument);
    return *out ? GX_OK : GXE_OUTOFMEMORY;
  }

  // GXCurrentThreadObject lends its pointer without a reference, so one is added for the caller.
  HRESULT GetCurrentThread(IGXThread** out) override {
    if (!out) return GXE_POINTER;
    *out = GXCurrentThreadObject();
    if (!*out) return GXE_OUTOFMEMORY;
    (*out)->AddRef();
    return GX_OK;
  }

  // Running out of time is not an error: the result is GX_OK and reason holds GX_WAIT_TIMED_OUT. A
  // post that ends the wait is used up.
  HRESULT Wait(unsigned long seconds, unsigned long* reason) override {
    GXThreadObject* self = GXCurrentThreadObject();
    if (!self) return GXE_OUTOFMEMORY;
    const unsigned long got = self->WaitForPost(*m_clock, GXDeadlineAfterSeconds(*m_clock, seconds));
    if (reason) *reason = got;
    return GX_OK;
  }

  HRESULT Sleep(unsigned long seconds, unsigned long) override {
    // Zero seconds just offers the processor to other threads, without touching the clock.
    if (seconds == 0) {
      std::this_thread::yield();
      return GX_OK;
    }
    PlainSleep().Until(*m_clock, GXDeadlineAfterSeconds(*m_clock, seconds));
    return GX_OK;
  }

 private:
  ~GXModuleThread() = default;

  GXBasic m_ref;
  const std::shared_ptr<GXClock> m_clock;
};

}  // namespace

HRESULT GXCreateModuleThread(IGXModuleThread** out, std::shared_ptr<GXClock> clock) {
  if (!out) return GXE_POINTER;
  *out = new (std::nothrow) GXModuleThread(clock ? std::move(clock) : GXSteadyClock());
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}
