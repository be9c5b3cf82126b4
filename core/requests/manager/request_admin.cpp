// GXRequestAdmin: identity, accessors, notification and the end of a
// request's life in its manager.
#include "request_admin.h"

#include <utility>

#include "gx/iids.h"
#include "gx/object.h"
#include "gx/value.h"
#include "req_mgr.h"

// Holds one request's state, thread, step and data under one mutex, from its creation in a manager
// until it is killed. The constructor counts the request in; KillInternal, reached from Kill or
// the destructor, takes the manager pointer out and counts it out. In between, a thread claims a
// queued request with TakeForRun, or a new one with TakeHere and then BeginHereRun, and watches it
// through View. EndRun makes it idle and LeaveThread detaches the thread. Clients are notified
// after the mutex is released, so they can call back into the request.
GXRequestAdmin::GXRequestAdmin(GXReqMgr* manager, const GUID& classId, const tagGXRequestID& id,
                               IGXObject* step, IGXObject* dataIn, IGXObject* dataOut,
                               IGXObject* extra)
    : m_id(id),
      m_startNs(GXGetTimeNS()),
      m_manager(GXPtr<GXReqMgr>::Share(manager)),
      m_classId(classId),
      m_step(GXPtr<IGXObject>::Share(step)),
      m_dataIn(GXPtr<IGXObject>::Share(dataIn)),
      m_dataOut(GXPtr<IGXObject>::Share(dataOut)),
      m_extra(GXPtr<IGXObject>::Share(extra)) {
  // Balanced by OnRequestKilled in KillInternal, which likewise does nothing for a request without
  // a manager.
  if (m_manager) m_manager->OnRequestCreated();
}

GXRequestAdmin::~GXRequestAdmin() {
  // Kill would not do here: its self reference would raise the count from 0 to 1, and dropping it
  // would delete the request a second time.
  KillInternal();
  m_face.Detach();
  m_notifyFace.Detach();
  m_notify.Clear();
}

HRESULT GXRequestAdmin::QueryInterface(const GUID& iid, void** out) {
  // The faces asked for on every request first.
  return GXQueryTable(iid, out,
                      {{&IID_IGXRequest, &m_face},
                       {&IID_IGXRequestAdmin, static_cast<IGXRequestAdmin*>(this)},
                       {&IID_IGXNotifySource, &m_notifyFace},
                       {&IID_IUnknown, static_cast<IGXRequestAdmin*>(this)},
                       {&IID_IGXObject, static_cast<IGXRequestAdmin*>(this)}});
}

unsigned long GXRequestAdmin::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXRequestAdmin::Release() {
  // The count is kept in a local because no member may be read after the delete.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXRequestAdmin::GetID(tagGXRequestID* out) {
  if (!out) return GXE_POINTER;
  *out = m_id;
  return GX_OK;
}

HRESULT GXRequestAdmin::GetState(unsigned long* out) {
  if (!out) return GXE_POINTER;
  *out = State();
  return GX_OK;
}

unsigned long GXRequestAdmin::State() const {
  std::lock_guard hold(m_mutex);
  return m_state;
}

HRESULT GXRequestAdmin::Kill(unsigned long) {
  // Leaving the table may drop the last reference but ours.
  GXPtr<GXRequestAdmin> self = GXPtr<GXRequestAdmin>::Share(this);
  KillInternal();
  return GX_OK;
}

void GXRequestAdmin::KillInternal() {
  GXPtr<GXReqMgr> manager;
  bool wasSuspended = false, slot = false;
  {
    std::lock_guard hold(m_mutex);
    // Must be read before the next line overwrites the state; the manager is told whether the
    // request was suspended when it ended.
    wasSuspended = m_state == GXREQ_STATE_SUSPENDED;
    m_state = GXREQ_STATE_IDLE;
    // Moving the pointer out under the lock lets one caller get it. A later kill, such as the
    // destructor's after Kill, finds null and returns below, so the manager hears of the end once.
    manager = std::move(m_manager);
    slot = std::exchange(m_hereSlot, false);
  }
  if (!manager) return;
  // Runs without the mutex, since HereEnds may go on to create a handler thread. The local
  // reference keeps the manager alive for both calls.
  GiveBackHereSlot(slot, manager.get());
  const uint64_t now = GXGetTimeNS();
  // The times are unsigned: with a start of 500 and a present time of 400, the subtraction would
  // wrap to a huge duration, so 0 is reported.
  manager->OnRequestKilled(m_id, this, now >= m_startNs ? now - m_startNs : 0, wasSuspended);
}

HRESULT GXRequestAdmin::PrepRequest(unsigned long a, unsigned long b, IGXConn* connection,
                                    IGXStream* stream, IGXBuffer* text) {
  // Declared before the lock and so destroyed after it: the references of an earlier preparation
  // are released with the mutex free.
  Prepared old;
  std::lock_guard hold(m_mutex);
  old = std::move(m_prepared);
  m_prepared.a = a;
  m_prepared.b = b;
  m_prepared.connection = GXPtr<IGXConn>::Share(connection);
  m_prepared.stream = GXPtr<IGXStream>::Share(stream);
  m_prepared.text = GXPtr<IGXBuffer>::Share(text);
  return GX_OK;
}

GXRequestAdmin::Prepared GXRequestAdmin::PreparedParts() const {
  // The copy carries its own references, so the reader can go on using these parts while another
  // PrepRequest replaces them.
  std::lock_guard hold(m_mutex);
  return m_prepared;
}

GXPtr<GXReqMgr> GXRequestAdmin::Manager() const {
  std::lock_guard hold(m_mutex);
  return m_manager;
}

// --- Accessors -------------------------------------------------------------

namespace {

// Hands out a counted copy of a slot.
HRESULT CopyOut(GXWordLock& mutex, const GXPtr<IGXObject>& slot, IGXObject** out) {
  // The reference is added under the lock; otherwise Replace could release the object between
  // reading the pointer and counting it.
  std::lock_guard hold(mutex);
  *out = GXPtr<IGXObject>(slot).detach();
  return GX_OK;
}

// Stores a new value with its reference; the old one is released after the mutex.
HRESULT Replace(GXWordLock& mutex, GXPtr<IGXObject>& slot, GXPtr<IGXObject> value) {
  std::lock_guard hold(mutex);
  std::swap(value, slot);
  return GX_OK;
}
HRESULT Replace(GXWordLock& mutex, GXPtr<IGXObject>& slot, IGXObject* value) {
  return Replace(mutex, slot, GXPtr<IGXObject>::Share(value));
}

}  // namespace

HRESULT GXRequestAdmin::GetThread(IGXObject** out) {
  if (!out) return GXE_POINTER;
  // A request that no thread holds gives null with GX_OK, so callers must test the pointer as well
  // as the result.
  std::lock_guard hold(m_mutex);
  *out = GXPtr<IGXThread>(m_thread).detach();
  return GX_OK;
}

HRESULT GXRequestAdmin::SetThread(IGXObject* thread) {
  GXPtr<IGXThread> next;
  // Null detaches the current thread. An object that does not answer IID_IGXThread is refused
  // before anything changes.
  if (thread) {
    HRESULT hr = thread->QueryInterface(IID_IGXThread, next.put_void());
    if (hr != GX_OK) return hr;
  }
  std::lock_guard hold(m_mutex);
  std::swap(next, m_thread);
  return GX_OK;
}

HRESULT GXRequestAdmin::GetManager(IGXObject** out) {
  if (!out) return GXE_POINTER;
  // After a kill the manager is null, and the call still returns GX_OK.
  std::lock_guard hold(m_mutex);
  *out = m_manager ? static_cast<IGXRequestMgr*>(GXPtr<GXReqMgr>(m_manager).detach()) : nullptr;
  return GX_OK;
}

HRESULT GXRequestAdmin::GetCLSID(GUID* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard hold(m_mutex);
  *out = m_classId;
  return GX_OK;
}

HRESULT GXRequestAdmin::SetCLSID(const GUID& classId) {
  std::lock_guard hold(m_mutex);
  m_classId = classId;
  return GX_OK;
}

HRESULT GXRequestAdmin::GetStep(IGXObject** out) {
  if (!out) return GXE_NOTAVAILABLE;
  return CopyOut(m_mutex, m_step, out);
}
HRESULT GXRequestAdmin::SetStep(IGXObject* step) { return Replace(m_mutex, m_step, step); }

void GXRequestAdmin::AdoptStep(GXPtr<IGXObject> step) { Replace(m_mutex, m_step, std::move(step)); }
HRESULT GXRequestAdmin::GetDataOut(IGXObject** out) {
  if (!out) return GXE_NOTAVAILABLE;
  return CopyOut(m_mutex, m_dataOut, out);
}
HRESULT GXRequestAdmin::SetDataOut(IGXObject* data) { return Replace(m_mutex, m_dataOut, data); }
HRESULT GXRequestAdmin::GetDataIn(IGXObject** out) {
  if (!out) return GXE_NOTAVAILABLE;
  return CopyOut(m_mutex, m_dataIn, out);
}
HRESULT GXRequestAdmin::SetDataIn(IGXObject* data) { return Replace(m_mutex, m_dataIn, data); }

GXPtr<IGXObject> GXRequestAdmin::Step() const {
  std::lock_guard hold(m_mutex);
  return m_step;
}

// --- Notification ----------------------------------------------------------

HRESULT GXRequestAdmin::AddNotify(IGXNotify* client, unsigned long a, unsigned long b,
                                  unsigned long value, unsigned long* cookie) {
  // Cleared first, so a refused call leaves the caller a cookie of 0.
  if (cookie) *cookie = 0;
  if (a || b) return GXE_NONZERO_ARG;
  if (!client) return GXE_POINTER;
  return m_notify.Add(client, value, cookie);
}

HRESULT GXRequestAdmin::DelNotify(unsigned long cookie) {
  m_notify.Remove(cookie);
  return GX_OK;
}

HRESULT GXRequestAdmin::NotifyClients(unsigned long kind, unsigned long a, unsigned long b) {
  // Clients may drop their references to the request from inside OnNotify.
  GXPtr<GXRequestAdmin> self = GXPtr<GXRequestAdmin>::Share(this);
  m_notify.Notify(static_cast<IGXRequestAdmin*>(this), kind | GXREQ_NOTIFY, a, b);
  return GX_OK;
}

// --- Handler thread --------------------------------------------------------

bool GXRequestAdmin::TakeForRun(IGXThread* thread) {
  std::lock_guard hold(m_mutex);
  // Test and claim share one lock, so two threads cannot both take the request. A queued request
  // may still name the thread that queued it; it is refused until that thread leaves.
  if (m_thread || m_state != GXREQ_STATE_QUEUED) return false;
  m_state = GXREQ_STATE_RUNNING;
  m_thread = GXPtr<IGXThread>::Share(thread);
  return true;
}

HRESULT GXRequestAdmin::TakeHere(GXReqMgr* manager, IGXThread* thread, bool place) {
  std::lock_guard hold(m_mutex);
  // The manager comparison also turns away a killed request, whose pointer is null.
  if (m_thread || m_state != GXREQ_STATE_NEW || m_manager.get() != manager) return GXE_NOTAVAILABLE;
  // Taken last, so no refusal has a place to return. HereBegins changes only an atomic count and
  // takes no lock, so it can be called under this mutex.
  if (place && !manager->HereBegins()) return GXE_REQ_THREADMAX;
  m_state = GXREQ_STATE_RUNNING;
  m_thread = GXPtr<IGXThread>::Share(thread);
  m_hereSlot = place;
  m_hereThread = thread;
  m_hereOwner = std::this_thread::get_id();
  return GX_OK;
}

GXRequestAdmin::HereRun GXRequestAdmin::BeginHereRun() {
  HereRun run;
  std::lock_guard hold(m_mutex);
  // The thread service gives each thread one thread object: the request is
  // the caller's while it names the object it was taken for on this thread.
  // That object stays alive while the request names it, so its address
  // cannot have been reused.
  if (!m_thread || m_thread.get() != m_hereThread || m_hereOwner != std::this_thread::get_id()) return run;
  run.thread = m_thread;
  // The duty to return the place moves to the caller; a kill from now on finds false and does not
  // return it again.
  run.slot = std::exchange(m_hereSlot, false);
  return run;
}

void GXRequestAdmin::GiveBackHereSlot(bool slot, GXReqMgr* manager) {
  if (slot && manager) manager->HereEnds();
}

GXRequestAdmin::RunView GXRequestAdmin::View(IGXThread* thread, bool countedStep) const {
  RunView view;
  std::lock_guard hold(m_mutex);
  view.assigned = m_thread.get() == thread;
  view.state = m_state;
  // Not counted, so it may dangle once the lock is released; it must not be dereferenced.
  view.stepAt = m_step.get();
  if (countedStep && view.assigned && m_state == GXREQ_STATE_RUNNING) view.step = m_step;
  return view;
}

bool GXRequestAdmin::IsThreadAssigned(IGXThread* thread) const {
  std::lock_guard hold(m_mutex);
  // With a null thread this is true for a request nobody holds.
  return m_thread.get() == thread;
}

void GXRequestAdmin::EndRun(unsigned long how) {
  {
    std::lock_guard hold(m_mutex);
    // The thread stays attached: TakeForRun refuses the request until LeaveThread or SetThread
    // clears it.
    m_state = GXREQ_STATE_IDLE;
  }
  NotifyClients(how, 0, 0);
}

bool GXRequestAdmin::FailUnowned(unsigned long expected, HRESULT code, const char* text) {
  GXPtr<GXReqMgr> manager;
  {
    std::lock_guard hold(m_mutex);
    if (m_state != expected || m_thread) return false;
    m_state = GXREQ_STATE_IDLE;
    // Copied, not moved: a failed request still belongs to its manager until it is killed.
    manager = m_manager;
  }
  if (manager) manager->TrackStateChange(GXREQ_STATE_IDLE, expected);
  // Recorded before the clients are told, so the error is already there when they hear of the
  // failure.
  GXReqError(Face(), code, text);
  NotifyClients(GXREQ_END_FAILED, 0, 0);
  return true;
}

void GXRequestAdmin::LeaveThread(IGXThread* thread) {
  GXPtr<IGXThread> old;
  std::lock_guard hold(m_mutex);
  // If another thread has taken the request meanwhile, its claim stays untouched.
  if (m_thread.get() == thread) std::swap(old, m_thread);
}
