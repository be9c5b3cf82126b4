// GXThreadObject: starting a thread, its pending posts and its event bits.
#include "thread_object.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "gx/iids.h"
#include "gx/object.h"

// Without a procedure the object stands for a thread that already runs, so Start and Abandon
// refuse it.
GXThreadObject::GXThreadObject(GXThreadProc procedure, void* argument)
    : m_procedure(procedure),
      m_argument(argument),
      m_state(procedure ? State::Created : State::Adopted) {}

HRESULT GXThreadObject::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXThread, this}});
}

unsigned long GXThreadObject::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXThreadObject::Release() {
  const unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

GXThreadObject* GXThreadObject::From(IGXThread* thread) {
  return dynamic_cast<GXThreadObject*>(thread);
}

HRESULT GXThreadObject::Start() {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_state != State::Created) return GXE_NOTAVAILABLE;
    // Set under the lock before the thread exists, so of two concurrent calls only one gets to
    // start it.
    m_state = State::Running;
  }
  AddRef();  // the running thread's own reference, dropped in Run
  try {
    std::thread(&GXThreadObject::Run, this).detach();
  } catch (const std::system_error&) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      // Back to Created, so that Start can be tried again.
      m_state = State::Created;
    }
    // Drops the reference meant for Run, which will not happen; the caller's own still holds the
    // object.
    Release();
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

void GXThreadObject::Run(GXThreadObject* self) {
  GXSetCurrentThreadObject(self);
  self->m_procedure(self->m_argument);
  {
    std::lock_guard<std::mutex> hold(self->m_mutex);
    self->m_state = State::Ended;
  }
  // Cleared before Release, which may delete the object and would leave the thread's slot pointing
  // at freed memory.
  GXSetCurrentThreadObject(nullptr);
  self->Release();
}

HRESULT GXThreadObject::Abandon() {
  std::lock_guard<std::mutex> hold(m_mutex);
  // Works only before Start, and a second call succeeds as well. An abandoned thread can no longer
  // be started.
  if (m_state != State::Created && m_state != State::Abandoned) return GXE_NOTAVAILABLE;
  m_state = State::Abandoned;
  return GX_OK;
}

// A thread can suspend only itself. Any post resumes it and is used up, and one already pending
// makes this return at once. The real clock serves here, whichever clock the thread service was
// given.
HRESULT GXThreadObject::Suspend() {
  if (GXCurrentThreadObject() != this) return GXE_NOTAVAILABLE;
  WaitForPost(*GXSteadyClock(), GXClock::kNever);
  return GX_OK;
}

HRESULT GXThreadObject::Post(unsigned long reason) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    // A reason already waiting is not queued twice: posts 3, 5, 3 leave 3, 5.
    if (std::find(m_posts.begin(), m_posts.end(), reason) == m_posts.end()) {
      m_posts.push_back(reason);
    }
  }
  m_changed.notify_one();  // only the thread itself ever waits on it
  return GX_OK;
}

unsigned long GXThreadObject::WaitForPost(GXClock& clock, uint64_t deadlineMs) {
  // Registered before the mutex is taken: the clock's Advance takes its own
  // lock first and then ours (OnClockMoved).
  clock.AddSleeper(this);
  unsigned long reason = GX_WAIT_TIMED_OUT;
  {
    std::unique_lock<std::mutex> hold(m_mutex);
    while (m_posts.empty() && clock.NowMs() < deadlineMs) clock.WaitUntil(hold, m_changed, deadlineMs);
    // Checked after the loop whatever the time, so a pending post wins over a passed deadline, and
    // a deadline of now works as a poll. The oldest post goes first.
    if (!m_posts.empty()) {
      reason = m_posts.front();
      m_posts.pop_front();
    }
  }
  // Done after the mutex is released, for the same lock order as above.
  clock.RemoveSleeper(this);
  return reason;
}

void GXThreadObject::OnClockMoved() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_changed.notify_one();
}

void GXThreadObject::PostEvents(unsigned long bits) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_events |= bits;
  }
  m_changed.notify_one();
}

// Takes only the bits in mask and leaves the rest pending: with bits 6 and mask 3 it returns 2 and
// keeps 4. Waiting with mask 0 would never end, so GetEvent refuses that.
unsigned long GXThreadObject::TakeEvents(unsigned long mask, bool wait) {
  std::unique_lock<std::mutex> hold(m_mutex);
  // Posts and clock moves signal the same condition variable, so the predicate sends the thread
  // back to waiting after a wake-up that brought no wanted bit.
  if (wait) m_changed.wait(hold, [&] { return (m_events & mask) != 0; });
  const unsigned long taken = m_events & mask;
  m_events &= ~taken;
  return taken;
}

void GXThreadObject::ClearEvents() {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_events = 0;
}

HRESULT GXThreadObject::GetPriority(unsigned long* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  *out = m_priority;
  return GX_OK;
}

HRESULT GXThreadObject::SetPriority(unsigned long priority) {
  std::lock_guard<std::mutex> hold(m_mutex);
  // Only recorded for GetPriority; nothing here passes it to the running thread.
  m_priority = priority;
  return GX_OK;
}

HRESULT GXThreadObject::Touch() { return GX_OK; }
