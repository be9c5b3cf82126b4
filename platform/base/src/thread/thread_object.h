// GXThreadObject: the one object of an OS thread, made by CreateThread or
// adopted for a thread that began elsewhere. It carries the thread's pending
// posts (Wait, Suspend) and its event bits (the event manager's GetEvent).
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>

#include "gx/basic.h"
#include "gx/thread.h"

class GXThreadObject final : public IGXThread, private GXClockSleeper {
 public:
  // A thread to be started, or (procedure null) the object of the calling
  // thread, which is running already.
  GXThreadObject(GXThreadProc procedure, void* argument);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT Start() override;
  HRESULT Suspend() override;
  HRESULT Post(unsigned long reason) override;
  HRESULT GetPriority(unsigned long* out) override;
  HRESULT SetPriority(unsigned long priority) override;
  HRESULT Abandon() override;
  HRESULT Touch() override;

  // Our object behind an IGXThread, or null for another implementation.
  static GXThreadObject* From(IGXThread* thread);

  // Waits on `clock` until a Post or the deadline; gives the Post's reason
  // or GX_WAIT_TIMED_OUT. Called on this object's own thread.
  unsigned long WaitForPost(GXClock& clock, uint64_t deadlineMs);

  // Event bits of the event manager: posted by any thread, taken by the
  // thread itself. TakeEvents with `wait` blocks until a bit of `mask` is
  // posted; it returns the bits of `mask` that were set and clears them.
  void PostEvents(unsigned long bits);
  unsigned long TakeEvents(unsigned long mask, bool wait);
  void ClearEvents();

 private:
  enum class State { Created, Running, Ended, Abandoned, Adopted };

  ~GXThreadObject() = default;
  static void Run(GXThreadObject* self);
  void OnClockMoved() override;

  GXBasic m_ref;
  GXThreadProc const m_procedure;
  void* const m_argument;

  std::mutex m_mutex;  // guards everything below
  // Waited on by the thread itself alone (WaitForPost, TakeEvents): one
  // waiter at most, so a change wakes one.
  std::condition_variable m_changed;
  State m_state;
  std::deque<unsigned long> m_posts;  // pending reasons, oldest first
  unsigned long m_events = 0;
  unsigned long m_priority = 0;
};

// The calling thread's object, made and kept for the thread on its first use
// (the reference stays with the thread; the caller adds its own if it keeps
// the pointer). Null only when the object cannot be allocated.
GXThreadObject* GXCurrentThreadObject();

// Called by a thread that runs a thread object: makes `self` the thread's
// object (no reference taken), or with null forgets it again.
void GXSetCurrentThreadObject(GXThreadObject* self);
