// The event manager, registered in the context as "IID_IGXEventMgr": event
// objects (IGXEvent), timers whose callbacks run on the manager's own timer
// thread, and event bits posted to threads.
//
// Timer periods and delays are in seconds; the clock underneath counts
// milliseconds (gx/thread.h).
#pragma once

#include <cstdint>
#include <memory>

#include "gx/context.h"
#include "gx/module.h"
#include "gx/results.h"
#include "gx/thread.h"
#include "gx/unknown.h"

// Bits of an event's mask (Get, GetMask). Both lie in the low byte: a mask
// with a bit of its top byte set would mean a spurious wake-up to callers,
// which this manager never gives.
enum : unsigned long {
  GX_EVENT_SET = 0x1,      // Set was called
  GX_EVENT_EXPIRED = 0x2,  // the event's timer came due
};

// A waitable event. It starts clear; Set signals it, and it stays signalled
// until a Get takes the signal (one Get per signal) or Reset clears it.
struct IGXEvent : IGXObject {
  virtual HRESULT Set() = 0;
  // With `wait` nonzero, blocks until the event is signalled; then takes the
  // signal and gives its mask (a GX_EVENT_* combination). With `wait` 0 it
  // takes a signal if there is one and gives 0 otherwise. `mask` may be null.
  virtual HRESULT Get(unsigned long wait, unsigned long* mask) = 0;
  // The mask of the pending signal (0 when clear), leaving it pending.
  virtual HRESULT GetMask(unsigned long* mask) = 0;
  virtual HRESULT Reset() = 0;

 protected:
  ~IGXEvent() = default;
};

// The handle of a timer (CreateTimer) or alarm (CreateAlarm): an event that
// its timer signals each time it comes due, and the way to stop the timer.
//
// Releasing the last reference stops the timer without waiting: no callback
// starts after that Release returns, but one that is running finishes
// (releases happen under callers' locks that a callback may need). Cancel
// also waits for a running callback, unless called on the timer thread
// itself (from a callback, cancelling its own timer or another), so after
// Cancel returns the callback is never running. Both are safe to repeat.
struct IGXEventTimer : IGXEvent {
  virtual HRESULT Cancel() = 0;

 protected:
  ~IGXEventTimer() = default;
};

// Implemented by whoever wants a timer's calls. Execute runs on the event
// manager's timer thread, one callback at a time, and must not block for long.
struct IGXEventTimerCallback : IGXObject {
  virtual HRESULT Execute() = 0;

 protected:
  ~IGXEventTimerCallback() = default;
};

// CreateTimer flags.
enum : unsigned long {
  GX_TIMER_ONCE = 0,       // once, `seconds` from now
  GX_TIMER_PERIODIC = 8,   // every `seconds` (at least 1), first after one period
  GX_TIMER_AT = 16,        // once, at `seconds` since 1970 UTC (a past time: at once)
};

// CreateAlarm flags.
enum : unsigned long {
  GX_ALARM_MILLISECONDS = 2,  // the delay is in milliseconds
};

struct IGXEventMgr : IGXObject {
  // A new event, not signalled, with one reference for the caller.
  virtual HRESULT CreateEvent(IGXEvent** out) = 0;
  // A timer and its handle (an IGXEventTimer, one reference for the caller).
  // Each time it comes due it signals the handle and, with a callback, calls
  // Execute (the timer keeps a reference to the callback until it is
  // stopped, or until a one-shot timer has fired). A periodic timer keeps
  // its rate: periods that passed while the thread was busy run back to back.
  // GXE_POINTER for a null out; GXE_NONZERO_ARG for flags other than the
  // three above; GXE_NOTAVAILABLE for a periodic timer of 0 seconds.
  virtual HRESULT CreateTimer(unsigned long flags, unsigned long seconds,
                              IGXEventTimerCallback* callback, IGXEvent** out) = 0;
  // Event bits of the calling thread: with `wait` nonzero blocks until a bit
  // of `mask` has been posted to it (SetEvent), then takes those bits and
  // gives them in `*received`; with `wait` 0 takes what is there. Bits stay
  // posted until taken or cleared. GXE_NOTAVAILABLE for a wait on mask 0.
  virtual HRESULT GetEvent(unsigned long wait, unsigned long mask, unsigned long* received) = 0;
  // Posts bits to a thread of this library's thread service.
  // GXE_POINTER for a null thread, GXE_NOTAVAILABLE for a foreign one.
  virtual HRESULT SetEvent(IGXThread* thread, unsigned long mask) = 0;
  // Clears all bits posted to a thread. Codes as SetEvent.
  virtual HRESULT ClearEvents(IGXThread* thread) = 0;
  // A one-shot timer after `seconds` whole seconds with `callback`; the
  // handle is an IGXEventTimer like CreateTimer's. `flags` is 0 or
  // GX_ALARM_MILLISECONDS (then `seconds` counts milliseconds); others give
  // GXE_NONZERO_ARG. GXE_POINTER for a null out.
  virtual HRESULT CreateAlarm(unsigned long flags, unsigned long seconds,
                              IGXEventTimerCallback* callback, IGXObject** out) = 0;
  // The milliseconds of the clock the timers are measured on (an arbitrary
  // origin, never going back), for callers that keep deadlines of their own
  // and arm one alarm for the first. GXE_POINTER for a null out;
  // GXE_NOTAVAILABLE (and 0) from a manager that cannot tell.
  virtual HRESULT GetClockMs(uint64_t* out) {
    if (!out) return GXE_POINTER;
    *out = 0;
    return GXE_NOTAVAILABLE;
  }

 protected:
  ~IGXEventMgr() = default;
};

// The engine's event module: a new event manager with one reference for
// the caller.
struct IGXModuleEvent : IGXModule {
  virtual HRESULT CreateEventMgr(IGXObject** out) = 0;

 protected:
  ~IGXModuleEvent() = default;
};

// Makes the event manager the engine host registers; its timer thread starts
// at once and is stopped and joined by the manager's last Release (detached
// instead when that Release runs on the timer thread). Timers are measured on
// `clock` (the real clock when null). GXE_POINTER, GXE_OUTOFMEMORY, or
// GXE_NOTAVAILABLE when the timer thread cannot start.
HRESULT GXCreateEventMgr(IGXEventMgr** out, std::shared_ptr<GXClock> clock = nullptr);

// A new event from the context's event manager ("IID_IGXEventMgr").
// GXE_POINTER for a null out; GXE_NOTAVAILABLE without a context or a
// manager in it; otherwise the manager's CreateEvent result.
HRESULT GXContextCreateEvent(IGXContext* context, IGXEvent** out);
