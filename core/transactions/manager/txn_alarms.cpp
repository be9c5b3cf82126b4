// The transaction service's start, its time-outs (deadlines in one list,
// first first, with one event-manager alarm for the first; an alarm per
// transaction where the event manager cannot tell its clock) and the kit's
// alarm: the kit asks for
// tran_Alarm after some microseconds; the event manager's alarm counts a
// tick, and an alarm thread (at most four stay idle) runs tran_Alarm once
// for each tick, never on the event manager's thread.
#include <vector>

#include "gx/context_functions.h"
#include "kit_calls.h"
#include "txn_service.h"
#include "txnmgr_trace.h"

namespace {

// Starts the transaction service with the kit and gives it two kinds of timer. ArmTimeout keeps
// transactions in a list sorted by deadline under m_deadlineMutex; when the alarm fires,
// DeadlinesDue takes out those that are due, arms again for the next and aborts them once the lock
// is free. The kit's own requests arrive through TranAlarmUpcall in SetTranAlarm; TimerInvoked
// then counts a tick and TriggerTranAlarm works the ticks off on its own threads, with
// m_alarmMutex guarding the counters. Init must have run before either path can arm an alarm.
constexpr HRESULT kFailed = 5;

// `made` separates a thread that never asked for its time-out from one that set it to 0.
struct ThreadTimeout {
  bool made = false;
  unsigned long seconds = 0;
};
thread_local ThreadTimeout t_timeout;

class GXTxnAbortCB final : public GXObjectBase<IGXEventTimerCallback, IID_IGXEventTimerCallback> {
 public:
  // Keeps the transaction's number and not its record, so the alarm may fire after the record has
  // gone.
  explicit GXTxnAbortCB(unsigned long tid) : m_tid(tid) {}
  HRESULT Execute() override {
    // An abort the kit refuses is passed over silently.
    if (GXKit().tran_Abort(static_cast<tran_tid_t>(m_tid)) == 0)
      GXTxnTrace(GX_TXN_TRACE_VERBS, "Tid %d aborted due to timeout\n", static_cast<int>(m_tid));
    return GX_OK;
  }

 private:
  unsigned long m_tid;
};

class GXTxnDeadlineCB final : public GXObjectBase<IGXEventTimerCallback, IID_IGXEventTimerCallback> {
 public:
  explicit GXTxnDeadlineCB(GXTxnMgr* service) : m_service(service) {}
  HRESULT Execute() override {
    m_service->DeadlinesDue();
    return GX_OK;
  }

 private:
  GXTxnMgr* m_service;  // the service owns this callback and cancels its alarm first
};

class GXTranAlarmCB final : public GXObjectBase<IGXEventTimerCallback, IID_IGXEventTimerCallback> {
 public:
  explicit GXTranAlarmCB(GXTxnMgr* service) : m_service(service) {}
  HRESULT Execute() override {
    m_service->TimerInvoked();
    return GX_OK;
  }

 private:
  GXTxnMgr* m_service;  // the service owns this callback
};

extern "C" void TranAlarmUpcall(unsigned long usec) {
  // The kit's upcall carries no context, so the service is found through the global. Before Init
  // sets it, a request is dropped.
  if (g_pGlblTxnMgr) g_pGlblTxnMgr->SetTranAlarm(usec);
}

unsigned long GXTxnAlarmThread(void* service) {
  static_cast<GXTxnMgr*>(service)->TriggerTranAlarm();
  return 0;
}

}  // namespace

HRESULT GXTxnMgr::Init(IGXContext* context, unsigned long timeout, unsigned long commitWaitSeconds) {
  m_context = GXPtr<IGXContext>::Share(context);
  m_commitWait = commitWaitSeconds;
  HRESULT result = GX_OK;
  GXPtr<IGXObject> threads;
  // A context without a thread module is accepted; TimerInvoked then warns when it needs a thread.
  if (context && context->GetObject("IID_IGXModuleThread", 0, 0, 0, threads.put(), 0) == GX_OK && threads) {
    if (HRESULT hr = threads->QueryInterface(IID_IGXModuleThread, m_threads.put_void())) return hr;
  }
  // A failed allocation does not stop the start: SetTranAlarm and ArmTimeout both test their
  // callback before using it.
  m_alarmCallback = GXPtr<IGXEventTimerCallback>::Adopt(new (std::nothrow) GXTranAlarmCB(this));
  m_deadlineCallback = GXPtr<IGXEventTimerCallback>::Adopt(new (std::nothrow) GXTxnDeadlineCB(this));
  // Set before the kit is started, because TranAlarmUpcall reaches the service only through this
  // pointer.
  g_pGlblTxnMgr = this;
  const GXKitCalls& kit = GXKit();
  // The kit's calls depend on their order, and the chain stops at the first failure.
  if (encina_status_t rc = kit.tran_StandardEnvironment()) {
    GXTxnWarn("tran_StandardEnvironment() call failed %d\n", static_cast<int>(rc));
    result = kFailed;
  } else if (encina_status_t rc = kit.tran_SpecialEnvironment(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, TranAlarmUpcall, 0, 0, 0)) {
    GXTxnWarn("tran_SpecialEnvironment() call failed %d\n", static_cast<int>(rc));
    result = kFailed;
  } else if (encina_status_t rc = kit.tran_Init(1)) {
    GXTxnWarn("tran_Init() call failed %d\n", static_cast<int>(rc));
    result = kFailed;
  } else if (HRESULT hr = GXContextGetObject(context, "IID_IGXEventMgr", IID_IGXEventMgr, m_eventMgr.put_void())) {
    result = hr;
  }
  m_defaultTimeout = timeout;
  GXTxnTrace(GX_TXN_TRACE_INIT, "GXTxnMgr::Init invoked.");
  return result;
}

HRESULT GXTxnMgr::GetTimeOut(unsigned long* seconds) {
  if (!seconds) return GXE_POINTER;
  // A thread's first question copies the service's default, so the thread keeps that value even if
  // the default changes later.
  if (!t_timeout.made) t_timeout = {true, m_defaultTimeout};
  *seconds = t_timeout.seconds;
  return GX_OK;
}

HRESULT GXTxnMgr::SetTimeOut(unsigned long seconds) {
  // 0x80000000 itself is still accepted.
  if (seconds > 0x80000000ul) return kFailed;  // beyond what an alarm can wait
  t_timeout = {true, seconds};
  return GX_OK;
}

HRESULT GXTxnMgr::ArmTimeout(GXTxnInfo* info, unsigned long seconds) {
  // Without an event manager the transaction simply runs with no time-out.
  if (!m_eventMgr) return GX_OK;
  uint64_t now = 0;
  if (!m_deadlineCallback || m_eventMgr->GetClockMs(&now) != GX_OK) {
    // An alarm of the transaction's own.
    auto callback = GXPtr<GXTxnAbortCB>::Adopt(new (std::nothrow) GXTxnAbortCB(info->tid));
    if (!callback) return GXE_OUTOFMEMORY;
    GXPtr<IGXObject> handle;
    HRESULT hr = m_eventMgr->CreateAlarm(0, seconds, callback.get(), handle.put());
    if (hr == GX_OK && handle) info->SetAlarm(handle.get());
    return hr;
  }
  // Widened before multiplying: 5000000 seconds make 5000000000 ms, more than 32 bits hold.
  const uint64_t delayMs = static_cast<uint64_t>(seconds) * 1000;
  GXPtr<IGXObject> replaced;  // released outside the lock
  HRESULT hr = GX_OK;
  // Declared after `replaced` and so destroyed before it: the mutex is free by the time the old
  // alarm is released.
  std::lock_guard lock(m_deadlineMutex);
  // A transaction armed a second time leaves its old place first, or the list's links would be
  // broken.
  if (info->deadlines.load()) DropDeadlineLocked(info);
  info->deadlines = this;
  info->deadline = now + delayMs;
  // Deadlines mostly come in order (one time-out for all): from the end.
  GXTxnInfo* before = m_lastDeadline;
  while (before && before->deadline > info->deadline) before = before->earlier;
  // The search stops at the first deadline that is not later. With 10, 20 and 30 in the list, a
  // new 20 goes behind the old 20, so equal deadlines keep their order of arrival.
  info->earlier = before;
  // No `before` means that the new deadline is the earliest and goes to the front.
  info->later = before ? before->later : m_firstDeadline;
  (info->later ? info->later->earlier : m_lastDeadline) = info;
  (before ? before->later : m_firstDeadline) = info;
  // A due time of 0 means no alarm is running. With one due at 5000, a deadline of 8000 needs
  // nothing, while 3000 needs an earlier alarm.
  if (m_deadlineAlarmDue == 0 || info->deadline < m_deadlineAlarmDue) hr = ArmDeadlineAlarm(now, delayMs, &replaced);
  return hr;
}

// The caller holds m_deadlineMutex and releases `old` after giving it up. On failure the previous
// alarm and its due time stay as they were.
HRESULT GXTxnMgr::ArmDeadlineAlarm(uint64_t now, uint64_t delayMs, GXPtr<IGXObject>* old) {
  GXPtr<IGXObject> handle;
  HRESULT hr = m_eventMgr->CreateAlarm(GX_ALARM_MILLISECONDS, static_cast<unsigned long>(delayMs),
                                       m_deadlineCallback.get(), handle.put());
  if (hr == GXE_NONZERO_ARG) {  // a manager of whole seconds only: at most a second late
    // Rounded up so that the alarm does not fire before the deadline: 1500 becomes 2000, and 2000
    // stays. The rounded delay also goes into m_deadlineAlarmDue.
    delayMs = (delayMs + 999) / 1000 * 1000;
    hr = m_eventMgr->CreateAlarm(0, static_cast<unsigned long>(delayMs / 1000), m_deadlineCallback.get(), handle.put());
  }
  if (hr != GX_OK || !handle) return hr;
  // The alarm it replaces is released, not cancelled: firing early finds
  // nothing due and only arms again.
  *old = std::move(m_deadlineAlarm);
  m_deadlineAlarm = std::move(handle);
  m_deadlineAlarmDue = now + delayMs;
  return GX_OK;
}

// The caller holds m_deadlineMutex and the record must be in the list. The alarm is left alone; if
// it fires for a deadline that has gone, DeadlinesDue finds nothing due and arms for the next.
void GXTxnMgr::DropDeadlineLocked(GXTxnInfo* info) {
  (info->earlier ? info->earlier->later : m_firstDeadline) = info->later;
  (info->later ? info->later->earlier : m_lastDeadline) = info->earlier;
  info->earlier = info->later = nullptr;
  info->deadlines = nullptr;
}

void GXTxnMgr::DropDeadline(GXTxnInfo* info) {
  std::lock_guard lock(m_deadlineMutex);
  // Tested under the lock because DeadlinesDue may already have taken the record out. The list
  // links records by plain pointers, so a record must leave it before it is destroyed.
  if (info->deadlines.load() == this) DropDeadlineLocked(info);
}

void GXTxnMgr::DeadlinesDue() {
  uint64_t now = 0;
  if (m_eventMgr->GetClockMs(&now) != GX_OK) return;
  std::vector<unsigned long> due;
  GXPtr<IGXObject> replaced;
  {
    std::lock_guard lock(m_deadlineMutex);
    // The alarm has fired and counts as spent. If arming again fails below, the 0 makes the next
    // ArmTimeout try once more.
    m_deadlineAlarmDue = 0;
    while (m_firstDeadline && m_firstDeadline->deadline <= now) {
      // The number is copied because the record may be gone once the lock is released. The aborts
      // come after the lock, so one that leads to DropDeadline can take the mutex.
      due.push_back(m_firstDeadline->tid);
      DropDeadlineLocked(m_firstDeadline);
    }
    if (m_firstDeadline) {
      // The loop removed every deadline up to `now`, so this difference is above zero.
      if (ArmDeadlineAlarm(now, m_firstDeadline->deadline - now, &replaced) != GX_OK)
        GXTxnWarn("The time-out alarm could not be armed.");
    } else {
      replaced = std::move(m_deadlineAlarm);
    }
  }
  for (unsigned long tid : due)
    if (GXKit().tran_Abort(static_cast<tran_tid_t>(tid)) == 0)
      GXTxnTrace(GX_TXN_TRACE_VERBS, "Tid %d aborted due to timeout\n", static_cast<int>(tid));
}

void GXTxnMgr::SetTranAlarm(unsigned long usec) {
  std::lock_guard lock(m_alarmMutex);
  m_alarm = {};
  if (!m_eventMgr || !m_alarmCallback) return;
  GXPtr<IGXObject> handle;
  // The delay is cut to whole seconds: 2500000 microseconds give 2. The lock is held until m_armed
  // is set, so an alarm that fires at once waits in TimerInvoked and clears the flag afterwards.
  if (m_eventMgr->CreateAlarm(0, usec / 1000000, m_alarmCallback.get(), handle.put()) == GX_OK && handle) {
    m_alarm = handle;
    m_armed = true;
  }
}

void GXTxnMgr::TimerInvoked() {
  std::lock_guard lock(m_alarmMutex);
  m_armed = false;
  // Counted before a thread is looked for, so a tick is kept even if none can be made; the next
  // alarm thread to run takes it.
  ++m_ticksReceived;
  if (m_idleThreads > 0) {
    m_alarmCv.notify_one();
    return;
  }
  GXTxnTrace(GX_TXN_TRACE_VERBS, "Created new alarm thread.");
  if (m_alarmStop) return;
  GXPtr<IGXThread> thread;
  if (m_threads && m_threads->CreateThread(thread.put(), GXTxnAlarmThread, this) == GX_OK && thread) {
    // Counted before the start and under the lock, which the new thread needs before it can do
    // anything. A failed start takes the count back.
    ++m_alarmThreads;
    if (thread->Start() != GX_OK) {
      --m_alarmThreads;
      thread->Abandon();
    }
  } else {
    GXTxnWarn("Threading package could not create alarm thread.");
  }
}

void GXTxnMgr::TriggerTranAlarm() {
  std::unique_lock lock(m_alarmMutex);
  for (;;) {
    while (m_ticksHandled != m_ticksReceived && !m_alarmStop) {
      // The tick is claimed before the lock is released, so two threads cannot run tran_Alarm for
      // the same one. With 5 received and 3 handled, two threads take one each.
      ++m_ticksHandled;
      // tran_Alarm runs unlocked, so a new alarm request from within it can enter SetTranAlarm.
      lock.unlock();
      GXTxnTrace(GX_TXN_TRACE_VERBS, "Invoking tran_Alarm.");
      GXKit().tran_Alarm();
      lock.lock();
    }
    // With four threads already idle, a fifth ends here.
    if (m_idleThreads > 3 || m_alarmStop) break;
    ++m_idleThreads;
    // No condition is needed here: after any wake-up the loop compares the counters again, and a
    // false one just leads back to waiting.
    m_alarmCv.wait(lock);
    --m_idleThreads;
  }
  // The last touch of the service: its end waits for this under the lock.
  if (--m_alarmThreads == 0) m_alarmThreadsGone.notify_all();
}

// Received less handled is the number of ticks not yet claimed. Each getter locks for itself, so
// values from two calls need not belong to the same moment.
unsigned long GXTxnMgr::TicksReceived() {
  std::lock_guard lock(m_alarmMutex);
  return m_ticksReceived;
}
unsigned long GXTxnMgr::TicksHandled() {
  std::lock_guard lock(m_alarmMutex);
  return m_ticksHandled;
}
unsigned long GXTxnMgr::IdleAlarmThreads() {
  std::lock_guard lock(m_alarmMutex);
  return m_idleThreads;
}
