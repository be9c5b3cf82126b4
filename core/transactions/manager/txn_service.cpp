// The transaction service: begin, commit and rollback on the calling
// thread, the table of transactions, and the kit's callbacks.
#include "txn_service.h"

#include <chrono>
#include <cstring>

#include "gx/context_functions.h"
#include "kit_calls.h"
#include "txnmgr_trace.h"

// Drives the kit for transactions on this thread and keeps one GXTxnInfo per tid in a latched
// table. Begin or HandleTxnArrival inserts the record and registers the callbacks; the kit then
// calls back through g_pGlblTxnMgr, and each callback finds the record by tid and updates its
// state. Commit and Rollback share WaitForTxn, which places an outcome record in the entry, asks
// the kit to end the transaction and sleeps until AfterCompletion and AfterFinish signal it. The
// entry's reference count decides whether the waiter or AfterFinish deletes it.
GXTxnMgr* g_pGlblTxnMgr = nullptr;

namespace {

// kNone means the thread's association is wrong for the request: Begin returns it when a tid is
// already set, Commit and Rollback when none is. kFailed is the general failure.
constexpr HRESULT kNone = 1, kFailed = 5;

// The kit takes plain C functions, so these four forward to the one global manager. Once its
// destructor has cleared the pointer, a late callback answers 0 and does nothing.
extern "C" int CallBeforeAbort(tran_tid_t tid, void*) { return g_pGlblTxnMgr ? g_pGlblTxnMgr->BeforeAbort(tid) : 0; }
extern "C" int CallBeforePrepare(tran_tid_t tid, void*) {
  return g_pGlblTxnMgr ? g_pGlblTxnMgr->BeforeCompletion(tid) : 0;
}
extern "C" int CallAfterResolution(tran_tid_t tid, void*) {
  return g_pGlblTxnMgr ? g_pGlblTxnMgr->AfterCompletion(tid) : 0;
}
extern "C" int CallAfterFinish(tran_tid_t tid, void*) { return g_pGlblTxnMgr ? g_pGlblTxnMgr->AfterFinish(tid) : 0; }

// The thread's time-out cell and begin record; the record's end lowers the
// service's thread count.
struct ThreadCell {
  bool timeoutSet = false;
  unsigned long timeout = 0;
};
thread_local ThreadCell t_cell;

}  // namespace

// Made at a thread's first Begin; its destructor runs when the thread ends.
struct GXTxnThreadRecord {
  GXTxnMgr* manager = nullptr;
  // Runs at thread exit and takes back the count added by NoteThreadBegin. The manager is reached
  // through a plain pointer, so it has to be alive at that moment.
  ~GXTxnThreadRecord() {
    if (!manager) return;
    std::lock_guard lock(manager->m_threadCountMutex);
    --manager->m_threadCount;
  }
};
namespace {
thread_local GXTxnThreadRecord t_record;
}

// Ends the wait for good. The flag is set under the mutex, so a waiter cannot test it, miss the
// change and then sleep through the notification.
void GXTxnOutcomeRec::SignalOutcome() {
  std::lock_guard lock(mutex);
  done = true;
  cv.notify_all();
}

// Marks the outcome as known while phase 2 may still be running; from here on a waiter stays only
// for a limited time.
void GXTxnOutcomeRec::SignalDecided() {
  std::lock_guard lock(mutex);
  decided = true;
  cv.notify_all();
}

// Waits without limit for the decision, then at most afterDecided seconds for the finish. With 30,
// for example, a commit decided after 5 seconds returns after 35 at the latest. With 0 it returns
// as soon as the decision is seen.
void GXTxnOutcomeRec::AwaitOutcome(unsigned long afterDecided) {
  std::unique_lock lock(mutex);
  while (!done) {
    if (!decided) {
      cv.wait(lock);
      continue;
    }
    // The outcome is decided; the kit may still be finishing phase 2.
    if (!cv.wait_for(lock, std::chrono::seconds(afterDecided), [this] { return done; })) return;
  }
}

GXTxnInfo::~GXTxnInfo() {
  // Cancels the timer before the record goes away, so that it is not left running for a
  // transaction that has no record.
  SetAlarm(nullptr);
  // The pointer is null when the record is on no deadline list or when the service has already
  // gone and cleared it.
  if (GXTxnMgr* service = deadlines.load()) service->DropDeadline(this);
}

// Replaces the alarm and cancels the old one first; passing null just cancels. An alarm without
// the timer interface is only let go.
void GXTxnInfo::SetAlarm(IGXObject* next) {
  if (alarm) {
    GXPtr<IGXEventTimer> timer;
    if (alarm->QueryInterface(IID_IGXEventTimer, timer.put_void()) == GX_OK && timer) timer->Cancel();
  }
  alarm = GXPtr<IGXObject>::Share(next);
}

GXTxnMgr::GXTxnMgr() = default;

GXTxnMgr::~GXTxnMgr() {
  // Cleared first, so that kit callbacks arriving from now on no longer find this object.
  if (g_pGlblTxnMgr == this) g_pGlblTxnMgr = nullptr;
  GXPtr<IGXObject> alarm, deadlineAlarm;
  {
    std::lock_guard lock(m_alarmMutex);
    // The handles are moved out under their locks, so that they can be cancelled further down with
    // no lock held.
    alarm = std::move(m_alarm);
  }
  {
    std::lock_guard lock(m_deadlineMutex);
    deadlineAlarm = std::move(m_deadlineAlarm);
    // Records that outlive the service (a table cleared later) must not reach it.
    for (GXTxnInfo* info = m_firstDeadline; info; info = info->later) info->deadlines = nullptr;
    m_firstDeadline = m_lastDeadline = nullptr;
  }
  // Cancelled outside the locks: a tick that is running takes them.
  for (GXPtr<IGXObject>* handle : {&alarm, &deadlineAlarm}) {
    if (!*handle) continue;
    GXPtr<IGXEventTimer> timer;
    if ((*handle)->QueryInterface(IID_IGXEventTimer, timer.put_void()) == GX_OK && timer) timer->Cancel();
  }
  std::unique_lock lock(m_alarmMutex);
  m_alarmStop = true;
  m_alarmCv.notify_all();
  // The object must not go away while an alarm thread still uses it, so the destructor blocks
  // until the count is 0. The stop flag is set under the same mutex before the wake-up, so a
  // thread about to wait sees it.
  m_alarmThreadsGone.wait(lock, [this] { return m_alarmThreads == 0; });
}

void GXTxnMgr::SetData2Module(IGXData2Module* data2) {
  std::lock_guard lock(m_mutex);
  m_data2 = GXPtr<IGXData2Module>::Share(data2);
}

// Looks the module up on first use and keeps it. The lookup runs without the mutex, so two threads
// may both search; each then stores what it found. A failed search is not remembered, so the next
// call tries again, and the result may be null.
GXPtr<IGXData2Module> GXTxnMgr::Data2() {
  {
    std::lock_guard lock(m_mutex);
    if (m_data2) return m_data2;
  }
  GXPtr<IGXData2Module> found;
  if (m_context) GXContextGetObject(m_context.get(), GX_DATA2_MODULE_NAME, IID_IGXData2Module, found.put_void());
  std::lock_guard lock(m_mutex);
  if (found) m_data2 = found;
  return m_data2;
}

HRESULT GXTxnMgr::FinishInit() {
  GXTxnTrace(GX_TXN_TRACE_INIT, "GXTxnMgr::FinishInit invoked.");
  encina_status_t rc = GXKit().tran_Ready();
  // A kit that is already ready is taken as success, so calling this twice does no harm.
  if (rc != 0 && rc != TRAN_ALREADY_READY) {
    GXTxnWarn("tran_Ready() call failed %d\n", static_cast<int>(rc));
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

void GXTxnMgr::NoteThreadBegin() {
  // Counts a thread once however many transactions it begins: after three Begins on one thread the
  // count has risen by 1, and it falls again when the thread ends.
  if (t_record.manager) return;
  t_record.manager = this;
  std::lock_guard lock(m_threadCountMutex);
  ++m_threadCount;
}

HRESULT GXTxnMgr::GetGlobConnCount(unsigned long* count) {
  if (!count) return GXE_POINTER;
  std::lock_guard lock(m_threadCountMutex);
  *count = m_threadCount;
  return GX_OK;
}

// Registers the four callbacks in turn and stops at the first failure. The table entry must
// already exist, because the callbacks look it up by tid. Those registered before a failure are
// not withdrawn; the callers clean up the entry.
HRESULT GXTxnMgr::RegisterCallbacks(unsigned long tid) {
  const GXKitCalls& kit = GXKit();
  encina_status_t rc = kit.tran_CallBeforeAbort(static_cast<tran_tid_t>(tid), CallBeforeAbort, nullptr);
  if (!rc) rc = kit.tran_CallTransactionallyBeforePrepare(static_cast<tran_tid_t>(tid), CallBeforePrepare, nullptr);
  if (!rc) rc = kit.tran_CallAfterResolution(static_cast<tran_tid_t>(tid), CallAfterResolution, nullptr);
  if (!rc) rc = kit.tran_CallAfterFinished(static_cast<tran_tid_t>(tid), CallAfterFinish, nullptr);
  if (rc) {
    GXTxnTrace(GX_TXN_TRACE_VERBS, "TRAN callback registration fail %d\n", static_cast<int>(rc));
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

// Starts a transaction and attaches it to the calling thread, which must not have one yet. Each
// failure after tran_Begin ends the kit's transaction again and takes back the prolonged
// resolution.
HRESULT GXTxnMgr::Begin() {
  const GXKitCalls& kit = GXKit();
  NoteThreadBegin();
  if (kit.threadTid_Lookup() != 0) return kNone;
  tran_tid_t tid = 0;
  if (encina_status_t rc = kit.tran_Begin(0, &tid)) {
    GXTxnTrace(GX_TXN_TRACE_VERBS, "tran_Begin() failed %d\n", static_cast<int>(rc));
    return kFailed;
  }
  // A refusal is only traced, and the transaction goes on without the setting.
  if (encina_status_t rc = kit.tran_RequireDistributedOutcome(tid, 1))
    GXTxnTrace(GX_TXN_TRACE_VERBS, "RequireDistOutcome() failed: %d\n", static_cast<int>(rc));
  // Every path that ends the transaction here or in WaitForTxn matches this 1 with a later call
  // passing 0.
  kit.tran_ProlongResolution(tid, 1);
  auto* info = new (std::nothrow) GXTxnInfo(tid, 1);
  if (!info) {
    kit.tran_End(tid);
    kit.tran_ProlongResolution(tid, 0);
    return kFailed;
  }
  // Inserted before the callbacks are registered, since a callback may come at once and must find
  // the record.
  m_table.insertElt(info, 3, nullptr);
  if (RegisterCallbacks(tid) != GX_OK) {
    kit.tran_End(tid);
    kit.tran_ProlongResolution(tid, 0);
    BvHtKey key(static_cast<int32_t>(tid));
    delete m_table.removeElt(&key, 3, nullptr);
    return kFailed;
  }
  kit.threadTid_Begin(tid);
  BvHtKey key(static_cast<int32_t>(tid));
  BvLatch* latch = nullptr;
  // The record is looked up again under its latch because a callback may have changed or removed
  // it since the insert; info must not be used directly any more.
  auto* found = static_cast<GXTxnInfo*>(m_table.lookupElt(&key, 1, &latch));
  HRESULT result = GX_OK;
  // The record was made with state 1, and BeforeAbort sets 3, so any other value means the
  // transaction is already over. The latch is released before the kit is called, because the
  // callbacks take it for the same tid.
  if (!found || found->state != 1) {
    // The kit ended the transaction already (a time-out, an abort).
    latch->Unlock();
    kit.threadTid_End();
    kit.tran_End(tid);
    kit.tran_ProlongResolution(tid, 0);
    result = kFailed;
  } else {
    unsigned long seconds = 0;
    GetTimeOut(&seconds);
    // Armed while the latch is held, so the record cannot be removed in between. A time-out of 0
    // means no timer.
    if (seconds > 0) result = ArmTimeout(found, seconds);
    latch->Unlock();
  }
  GXTxnTrace(GX_TXN_TRACE_VERBS, "GXTxnMgr::Begin :%d, %d", static_cast<int>(tid), static_cast<int>(result));
  return result;
}

// Ends the transaction and reports the record's last state. Returns kNone when the tid has no
// record, for instance because it has already finished; in that case the kit is not called and the
// thread keeps its association.
HRESULT GXTxnMgr::WaitForTxn(unsigned long tid, bool rollback, unsigned long* outcome) {
  const GXKitCalls& kit = GXKit();
  BvHtKey key(static_cast<int32_t>(tid));
  BvLatch* latch = nullptr;
  auto* info = static_cast<GXTxnInfo*>(m_table.lookupElt(&key, 1, &latch));
  if (!info) {
    latch->Unlock();
    return kNone;
  }
  // The time-out is switched off first, so that it cannot fire while the transaction is being
  // ended on purpose.
  info->SetAlarm(nullptr);
  DropDeadline(info);
  // The extra reference keeps the record until its state has been read below. If the count was 1
  // it becomes 2, AfterFinish lowers it to 1, and this thread takes it to 0 and deletes the
  // record. If this thread is first, AfterFinish deletes it.
  ++info->refCount;
  auto rec = std::make_shared<GXTxnOutcomeRec>();
  // Must be in the record before the kit is asked to end the transaction, or the callbacks would
  // find nothing to signal and the wait below would not end. The shared pointer keeps it valid
  // after the entry is deleted.
  info->outcome = rec;
  // Released before the kit calls, as the callbacks need the latch for the same tid and may run on
  // this very thread.
  latch->Unlock();
  if (encina_status_t rc = kit.tran_RequestPromptFinish(static_cast<tran_tid_t>(tid)))
    GXTxnTrace(GX_TXN_TRACE_VERBS, "RequestPromptFinish failed: %d\n", static_cast<int>(rc));
  // The thread is detached before the end or abort, so it is free for a new Begin whatever the
  // outcome.
  kit.threadTid_End();
  if (rollback) {
    if (encina_status_t rc = kit.tran_Abort(static_cast<tran_tid_t>(tid)))
      GXTxnTrace(GX_TXN_TRACE_VERBS, "tran_Abort failed: %d\n", static_cast<int>(rc));
  } else if (encina_status_t rc = kit.tran_End(static_cast<tran_tid_t>(tid))) {
    GXTxnTrace(GX_TXN_TRACE_VERBS, "tran_End failed: %d\n", static_cast<int>(rc));
  }
  kit.tran_ProlongResolution(static_cast<tran_tid_t>(tid), 0);
  // Failures of the kit calls above are only traced; the result comes from the state that the
  // callbacks leave in the record.
  rec->AwaitOutcome(m_commitWait);
  // A fresh lookup is needed, as the latch was given up during the wait. A missing record gives
  // outcome 0, which both callers turn into kFailed.
  info = static_cast<GXTxnInfo*>(m_table.lookupElt(&key, 1, &latch));
  *outcome = info ? info->state : 0;
  if (info && --info->refCount == 0) {
    m_table.removeElt(info, 0, nullptr);
    delete info;
    GXTxnTrace(GX_TXN_TRACE_VERBS, "Removed outcomeRec for : %d\n", static_cast<int>(tid));
  }
  latch->Unlock();
  return GX_OK;
}

HRESULT GXTxnMgr::Commit() {
  const unsigned long tid = GXKit().threadTid_Lookup();
  if (!tid) return kNone;
  unsigned long outcome = 0;
  if (HRESULT hr = WaitForTxn(tid, false, &outcome)) return hr;
  // States 1 and 2 give 0, a rolled back transaction (3) gives 2, and state 5, set by AfterFinish,
  // gives 4. Anything else, such as 0 for a missing record, gives kFailed.
  const HRESULT result = outcome == 1 || outcome == 2 ? 0 : outcome == 3 ? 2 : outcome == 5 ? 4 : kFailed;
  GXTxnTrace(GX_TXN_TRACE_VERBS, "GXTxnMgr::Commit :%d , %d\n", static_cast<int>(tid), static_cast<int>(result));
  return result;
}

HRESULT GXTxnMgr::Rollback() {
  const unsigned long tid = GXKit().threadTid_Lookup();
  if (!tid) return kNone;
  unsigned long outcome = 0;
  if (HRESULT hr = WaitForTxn(tid, true, &outcome)) return hr;
  // State 3 is the expected result here and gives 0, where Commit would return 2; state 5 gives 4
  // as it does there.
  const HRESULT result = outcome >= 1 && outcome <= 3 ? 0 : outcome == 5 ? 4 : kFailed;
  GXTxnTrace(GX_TXN_TRACE_VERBS, "GXTxnMgr::Rollback :%d, %d\n", static_cast<int>(tid), static_cast<int>(result));
  return result;
}

// Aborts by tid without waiting and without touching the thread's association, so a thread
// attached to it must still call Disassociate. A tid of 0 fails without a kit call.
HRESULT GXTxnMgr::RollbackTid(unsigned long tid) {
  const encina_status_t rc = tid ? GXKit().tran_Abort(static_cast<tran_tid_t>(tid)) : 1;
  GXTxnTrace(GX_TXN_TRACE_VERBS, "GXTxnMgr::RollbackTid :%d, %d\n", static_cast<int>(tid), static_cast<int>(rc));
  return rc ? kFailed : GX_OK;
}

HRESULT GXTxnMgr::Associate(unsigned long tid) {
  GXKit().threadTid_Begin(static_cast<tran_tid_t>(tid));
  GXTxnTrace(GX_TXN_TRACE_VERBS, "GXTxnMgr::Associate :%d\n", static_cast<int>(tid));
  return GX_OK;
}

HRESULT GXTxnMgr::Disassociate() {
  const unsigned long tid = GXKit().threadTid_Lookup();
  GXKit().threadTid_End();
  GXTxnTrace(GX_TXN_TRACE_VERBS, "GXTxnMgr::Disassociate :%d\n", static_cast<int>(tid));
  return GX_OK;
}

HRESULT GXTxnMgr::GetTid(unsigned long* tid) {
  if (!tid) return GXE_POINTER;
  *tid = GXKit().threadTid_Lookup();
  GXTxnTrace(GX_TXN_TRACE_VERBS, "GXTxnMgr::GetTid :%d\n", static_cast<int>(*tid));
  return GX_OK;
}

// Copies the first property value, at most 128 bytes: a value of 140 bytes gives length 128. If
// the kit has none or fails, GX_OK is still returned and out is left as it was, so the caller
// should set length beforehand.
HRESULT GXTxnMgr::GetGlobalTid(unsigned long tid, tagGXGlobalTid* out) {
  if (!out) return GX_OK;
  const GXKitCalls& kit = GXKit();
  tran_propertyValue_t* values = nullptr;
  unsigned count = 0;
  if (kit.tran_PropertyRetrieve(static_cast<tran_tid_t>(tid), kit.globalIdentifierKey, &values, &count) != 0) return GX_OK;
  if (count > 0) {
    const unsigned n = std::min(kit.tran_PropertyValueLength(values[0]), 128u);
    std::memcpy(out->data, kit.tran_PropertyValueData(values[0]), n);
    out->length = n;
  }
  // The values are destroyed one by one before the array that holds them, including those that
  // were not copied.
  for (unsigned i = 0; i < count; ++i) kit.tran_PropertyValueDestroy(values[i]);
  kit.tran_PropertyValueArrayDestroy(values);
  return GX_OK;
}

HRESULT GXTxnMgr::GetTidStatus(unsigned long tid, unsigned long* status) {
  if (!status) return GXE_POINTER;
  int local = 0, heuristic = 0;
  // A failed query becomes -1, which falls to the default and reports 0, so the caller sees GX_OK
  // with status 0 and not an error.
  if (GXKit().tran_GetLocalState(static_cast<tran_tid_t>(tid), &local, &heuristic) != 0) local = -1;
  switch (local) {
    case 1: case 2: case 3: *status = 1; break;
    case 4: *status = 7; break;
    case 5: *status = 6; break;
    case 6: *status = 3; break;
    case 7: case 8: *status = 2; break;
    case 9: case 10: *status = 9; break;
    case 11: case 12: *status = 8; break;
    default: *status = 0;
  }
  return GX_OK;
}

HRESULT GXTxnMgr::GetStatus(unsigned long* status) {
  if (!status) return GXE_POINTER;
  const unsigned long tid = GXKit().threadTid_Lookup();
  if (tid)
    GetTidStatus(tid, status);
  else
    *status = 5;
  GXTxnTrace(GX_TXN_TRACE_VERBS, "GXTxnMgr::GetStatus :%d, %d\n", static_cast<int>(tid), static_cast<int>(*status));
  return GX_OK;
}

// Aborts at once but leaves the thread attached, so the caller still has to end the transaction
// with Commit or Rollback.
HRESULT GXTxnMgr::SetRollbackOnly() {
  const unsigned long tid = GXKit().threadTid_Lookup();
  GXTxnTrace(GX_TXN_TRACE_VERBS, "GXTxnMgr::SetRollbackOnly :%d\n", static_cast<int>(tid));
  if (!tid) return kNone;
  return GXKit().tran_Abort(static_cast<tran_tid_t>(tid)) ? kFailed : GX_OK;
}

HRESULT GXTxnMgr::CheckIfRolledBack(unsigned long tid, char* rolledBack) {
  if (!rolledBack) return GXE_POINTER;
  int local = 0, heuristic = 0;
  const encina_status_t rc = GXKit().tran_GetLocalState(static_cast<tran_tid_t>(tid), &local, &heuristic);
  // The kit has forgotten this tid, which is reported as rolled back. Other kit failures return
  // kFailed and leave the flag unwritten, so the caller must decide what they mean.
  if (rc == TRAN_UNKNOWN_TID) {
    *rolledBack = 1;
    return GX_OK;
  }
  if (rc) return kFailed;
  *rolledBack = local >= 1 && local <= 8 ? 0 : 1;
  return GX_OK;
}

HRESULT GXTxnMgr::SetTxnTimeOut(unsigned long, unsigned long) { return GX_OK; }

HRESULT GXTxnMgr::RegisterListener(IGXTxnListener* listener) {
  {
    std::lock_guard lock(m_mutex);
    m_listener = GXPtr<IGXTxnListener>::Share(listener);
  }
  GXTxnTrace(GX_TXN_TRACE_INIT, "GXTxnMgr::RegisterListener invoked.");
  return GX_OK;
}

HRESULT GXTxnMgr::RegisterResource(IGXTxnResource* resource) {
  {
    std::lock_guard lock(m_mutex);
    m_resource = GXPtr<IGXTxnResource>::Share(resource);
  }
  GXTxnTrace(GX_TXN_TRACE_INIT, "GXTxnMgr::RegisterResource invoked.");
  return GX_OK;
}

// Gives a transaction that began elsewhere its record and callbacks here. A tid may arrive with
// several calls; only the first one inserts, and later ones return GX_OK at once.
HRESULT GXTxnMgr::HandleTxnArrival(unsigned long tid) {
  BvHtKey key(static_cast<int32_t>(tid));
  BvLatch* latch = nullptr;
  if (m_table.lookupElt(&key, 1, &latch)) {
    latch->Unlock();
    return GX_OK;
  }
  // Made with 0 where Begin passes 1, the mark of a transaction that was not begun here.
  auto* info = new (std::nothrow) GXTxnInfo(tid, 0);
  if (!info) {
    latch->Unlock();
    return GXE_OUTOFMEMORY;
  }
  m_table.insertElt(info, 2, nullptr);
  if (HRESULT hr = RegisterCallbacks(tid)) {
    delete m_table.removeElt(&key, 3, nullptr);
    return hr;
  }
  HRESULT result = GX_OK;
  // No thread asked for a time-out of its own here, so the service's default applies, and 0 means
  // none. The record may already be gone by now, which is not an error.
  if (m_defaultTimeout > 0) {
    auto* found = static_cast<GXTxnInfo*>(m_table.lookupElt(&key, 1, &latch));
    if (found) result = ArmTimeout(found, m_defaultTimeout);
    latch->Unlock();
  }
  GXTxnTrace(GX_TXN_TRACE_VERBS, "GXTxnMgr::NewArrival :%d, %d", static_cast<int>(tid), static_cast<int>(result));
  return result;
}

// Informs the listener, then the resource: kind 1 BeforeCompletion, 2
// AfterCompletion, 3 AfterFinish. A resource voting 0 aborts.
void GXTxnMgr::Inform(int kind, unsigned long tid, bool committed) {
  // The handles are copied under the mutex and called without it, so a listener may call back into
  // the service or be replaced meanwhile without a deadlock.
  GXPtr<IGXTxnListener> listener;
  GXPtr<IGXTxnResource> resource;
  {
    std::lock_guard lock(m_mutex);
    listener = m_listener;
    resource = m_resource;
  }
  if (kind == 1) {
    if (listener) listener->BeforeCompletion(tid);
    // Starts at 1 so that a missing resource, or one that leaves the flag alone, counts as a yes.
    char ok = 1;
    if (resource) resource->BeforeCompletion(tid, &ok);
    if (!ok) {
      encina_status_t rc = GXKit().tran_Abort(static_cast<tran_tid_t>(tid));
      GXTxnTrace(GX_TXN_TRACE_VERBS, "Aborting txn %d :%d\n", static_cast<int>(tid), static_cast<int>(rc));
    }
  } else if (kind == 2) {
    if (listener) listener->AfterCompletion(tid, committed ? 1 : 0);
    if (resource) resource->AfterCompletion(tid, committed ? 1 : 0);
  } else {
    if (listener) listener->AfterFinish(tid);
    if (resource) resource->AfterFinish(tid);
  }
}

// Records the rollback early, before the kit has resolved the transaction. Begin relies on this to
// notice an abort that came while it was still setting up.
int GXTxnMgr::BeforeAbort(unsigned long tid) {
  BvHtKey key(static_cast<int32_t>(tid));
  BvLatch* latch = nullptr;
  if (auto* info = static_cast<GXTxnInfo*>(m_table.lookupElt(&key, 1, &latch))) {
    GXTxnTrace(GX_TXN_TRACE_VERBS, "BeforeAbort: %d\n", static_cast<int>(tid));
    info->state = 3;
  }
  latch->Unlock();
  return 0;
}

int GXTxnMgr::BeforeCompletion(unsigned long tid) {
  GXTxnTrace(GX_TXN_TRACE_VERBS, "BeforeCompletion : %d", static_cast<int>(tid));
  const GXKitCalls& kit = GXKit();
  // The listeners must run with the transaction on their thread, as their work still belongs to
  // it. If the kit calls on another thread, the tid is attached just for the call and taken off
  // again.
  if (kit.threadTid_Lookup() == tid) {
    Inform(1, tid, false);
  } else {
    kit.threadTid_Begin(static_cast<tran_tid_t>(tid));
    Inform(1, tid, false);
    kit.threadTid_End();
  }
  return 0;
}

// The outcome is known at this point. The state is stored first, then the waiter is signalled,
// then the listeners are told, so a thread in WaitForTxn does not depend on the listeners to learn
// of the decision.
int GXTxnMgr::AfterCompletion(unsigned long tid) {
  const GXKitCalls& kit = GXKit();
  int local = 0, other = 0;
  // A kit that finished phase 2 already answers 8: committed too.
  const bool committed =
      kit.tran_GetLocalState(static_cast<tran_tid_t>(tid), &local, &other) == 0 && (local == 7 || local == 8);
  std::shared_ptr<GXTxnOutcomeRec> rec;
  {
    BvHtKey key(static_cast<int32_t>(tid));
    BvLatch* latch = nullptr;
    if (auto* info = static_cast<GXTxnInfo*>(m_table.lookupElt(&key, 1, &latch))) {
      info->state = committed ? 2 : 3;
      // Copied under the latch and signalled after it is released; the waiter may delete the table
      // entry in between, but this copy stays valid.
      rec = info->outcome;
    }
    latch->Unlock();
  }
  if (rec) rec->SignalDecided();
  GXTxnTrace(GX_TXN_TRACE_VERBS, "AfterCompletion: %d, %d\n", static_cast<int>(tid), committed ? 1 : 0);
  const bool associated = kit.threadTid_Lookup() != 0;
  // Attaches tid 0 for the length of the call, so that listeners do not work under a transaction
  // whose outcome is already settled.
  if (associated) kit.threadTid_Begin(0);
  Inform(2, tid, committed);
  if (associated) kit.threadTid_End();
  // Once per transaction, after the listeners.
  GXPtr<IGXData2Module> data2 = Data2();
  if (!data2) {
    std::fprintf(stderr, "data2 module handle is not obtained\n");
    return 0;
  }
  // Only one completion at a time enters the module through this service; the mutex is taken after
  // the listeners, so they are not serialised by it.
  std::lock_guard lock(m_completionMutex);
  data2->TxnCompletion(tid);
  return 0;
}

// Last callback for a tid: notes a flagged outcome, drops the kit's reference on the record and
// ends the wait in WaitForTxn.
int GXTxnMgr::AfterFinish(unsigned long tid) {
  const GXKitCalls& kit = GXKit();
  int state = 0, flag = 0;
  if (encina_status_t rc = kit.tran_GetGlobalState(static_cast<tran_tid_t>(tid), &state, &flag))
    GXTxnTrace(GX_TXN_TRACE_VERBS, "tran_GetGlobalState failed: %d\n", static_cast<int>(rc));
  std::shared_ptr<GXTxnOutcomeRec> rec;
  {
    BvHtKey key(static_cast<int32_t>(tid));
    BvLatch* latch = nullptr;
    if (auto* info = static_cast<GXTxnInfo*>(m_table.lookupElt(&key, 1, &latch))) {
      // Set before the reference is dropped, so a waiting Commit reads 5 and returns 4. Without
      // the flag, the state from AfterCompletion stands.
      if (flag) info->state = 5;
      rec = info->outcome;
      // With no waiter the count reaches 0 and the record goes here; a thread in WaitForTxn holds
      // one more reference and removes it itself.
      if (--info->refCount == 0) {
        m_table.removeElt(info, 0, nullptr);
        delete info;
        GXTxnTrace(GX_TXN_TRACE_VERBS, "Removed outcomeRec for : %d\n", static_cast<int>(tid));
      }
    }
    latch->Unlock();
  }
  // Signalled after the latch is released, because the woken thread takes it at once to read the
  // state.
  if (rec) rec->SignalOutcome();
  Inform(3, tid, false);
  GXTxnTrace(GX_TXN_TRACE_VERBS, "AfterFinish: %d\n", static_cast<int>(tid));
  return 0;
}
