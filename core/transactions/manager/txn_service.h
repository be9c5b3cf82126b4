// GXTxnMgr: the engine's transaction service. It begins, commits and rolls
// back global transactions on the calling thread through the kit, keeps a
// table of the transactions this engine takes part in (64 latched
// buckets), connects the kit's callbacks to the one registered listener
// and resource and tells the data-access module when a transaction has
// completed. Time-outs abort forgotten transactions: their deadlines, on
// the event manager's clock, stay in one list in deadline order with one
// event-manager alarm for the first of them (an alarm each where the event
// manager cannot tell its clock); the kit's own alarm runs tran_Alarm on a few alarm threads, never on the
// event manager's thread; the service's end waits for them to return. One
// per process (g_pGlblTxnMgr).
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "gx/data2.h"
#include "gx/eventmgr.h"
#include "gx/module_base.h"
#include "gx/thread.h"
#include "gx/trans.h"
#include "latched_table.h"

// The waiting caller's outcome: done once AfterFinish came; decided once
// AfterCompletion set the record's state.
struct GXTxnOutcomeRec {
  std::mutex mutex;
  std::condition_variable cv;
  bool done = false;
  bool decided = false;
  void SignalOutcome();
  void SignalDecided();
  // Waits for done; once decided, at most `afterDecided` seconds more.
  void AwaitOutcome(unsigned long afterDecided);
};

class GXTxnMgr;

class GXTxnInfo final : public BvHtElt {
 public:
  GXTxnInfo(unsigned long tid, unsigned long origin) : tid(tid), origin(origin), key(static_cast<int32_t>(tid)) {}
  ~GXTxnInfo() override;
  BvHtKey* getKey() override { return &key; }
  // Keeps the new alarm; the old one is cancelled, so that it never fires
  // on a transaction that has left its caller.
  void SetAlarm(IGXObject* alarm);

  unsigned long tid;
  unsigned long refCount = 1;
  unsigned long state = 1;
  unsigned long origin;
  BvHtKey key;
  GXPtr<IGXObject> alarm;
  std::shared_ptr<GXTxnOutcomeRec> outcome;
  // In the service's deadline list (its mutex guards these): the deadline
  // in milliseconds of the event manager's clock and the neighbours.
  std::atomic<GXTxnMgr*> deadlines{nullptr};
  uint64_t deadline = 0;
  GXTxnInfo* earlier = nullptr;
  GXTxnInfo* later = nullptr;
};

class GXTxnMgr final : public GXObjectBase<IGXTxnMgr, IID_IGXTxnMgr> {
 public:
  GXTxnMgr();

  HRESULT Begin() override;
  HRESULT Commit() override;
  HRESULT Rollback() override;
  HRESULT RollbackTid(unsigned long tid) override;
  HRESULT Associate(unsigned long tid) override;
  HRESULT Disassociate() override;
  HRESULT GetTid(unsigned long* tid) override;
  HRESULT GetGlobalTid(unsigned long tid, tagGXGlobalTid* out) override;
  HRESULT GetStatus(unsigned long* status) override;
  HRESULT GetTidStatus(unsigned long tid, unsigned long* status) override;
  HRESULT SetRollbackOnly() override;
  HRESULT CheckIfRolledBack(unsigned long tid, char* rolledBack) override;
  HRESULT SetTimeOut(unsigned long seconds) override;
  HRESULT SetTxnTimeOut(unsigned long tid, unsigned long seconds) override;
  HRESULT RegisterListener(IGXTxnListener* listener) override;
  HRESULT RegisterResource(IGXTxnResource* resource) override;
  HRESULT HandleTxnArrival(unsigned long tid) override;
  HRESULT GetGlobConnCount(unsigned long* count) override;

  // 5 when a kit start-up call failed (after its warning).
  HRESULT Init(IGXContext* context, unsigned long timeout, unsigned long commitWaitSeconds);
  HRESULT FinishInit();
  HRESULT GetTimeOut(unsigned long* seconds);
  void SetData2Module(IGXData2Module* data2);

  // The kit's callbacks.
  int BeforeAbort(unsigned long tid);
  int BeforeCompletion(unsigned long tid);
  int AfterCompletion(unsigned long tid);
  int AfterFinish(unsigned long tid);
  // The kit's alarm.
  void SetTranAlarm(unsigned long usec);
  void TimerInvoked();
  void TriggerTranAlarm();
  // The deadline alarm came: aborts the transactions whose deadline passed
  // and arms the alarm for the next one.
  void DeadlinesDue();
  // Takes the record out of the deadline list (nothing when it is not in).
  void DropDeadline(GXTxnInfo* info);

  // For the tests: ticks received and handled, idle alarm threads.
  unsigned long TicksReceived();
  unsigned long TicksHandled();
  unsigned long IdleAlarmThreads();

 private:
  ~GXTxnMgr() override;
  HRESULT RegisterCallbacks(unsigned long tid);
  HRESULT WaitForTxn(unsigned long tid, bool rollback, unsigned long* outcome);
  HRESULT ArmTimeout(GXTxnInfo* info, unsigned long seconds);
  // Arms the deadline alarm `delayMs` from `now`; with m_deadlineMutex
  // held. The alarm it replaces goes to `old`.
  HRESULT ArmDeadlineAlarm(uint64_t now, uint64_t delayMs, GXPtr<IGXObject>* old);
  void DropDeadlineLocked(GXTxnInfo* info);
  void Inform(int kind, unsigned long tid, bool committed);
  GXPtr<IGXData2Module> Data2();
  void NoteThreadBegin();

  GXPtr<IGXContext> m_context;
  GXPtr<IGXModuleThread> m_threads;
  GXPtr<IGXEventMgr> m_eventMgr;
  unsigned long m_defaultTimeout = 300;
  unsigned long m_commitWait = 60;
  BvHashTable m_table{64};

  std::mutex m_mutex;  // the listener, the resource and the data-access module
  GXPtr<IGXTxnListener> m_listener;
  GXPtr<IGXTxnResource> m_resource;
  GXPtr<IGXData2Module> m_data2;
  std::mutex m_completionMutex;

  std::mutex m_threadCountMutex;
  unsigned long m_threadCount = 0;

  // The kit's alarm.
  std::mutex m_alarmMutex;
  std::condition_variable m_alarmCv;
  bool m_armed = false;
  GXPtr<IGXObject> m_alarm;
  GXPtr<IGXEventTimerCallback> m_alarmCallback;
  unsigned long m_idleThreads = 0;
  unsigned long m_alarmThreads = 0;  // started and not yet returned
  bool m_alarmStop = false;          // the service is going: alarm threads return
  std::condition_variable m_alarmThreadsGone;
  unsigned long m_ticksReceived = 0, m_ticksHandled = 0;

  // The time-outs' deadline list, first deadline first, and its one alarm.
  std::mutex m_deadlineMutex;
  GXTxnInfo* m_firstDeadline = nullptr;
  GXTxnInfo* m_lastDeadline = nullptr;
  GXPtr<IGXObject> m_deadlineAlarm;
  uint64_t m_deadlineAlarmDue = 0;  // when it fires; 0: not armed
  GXPtr<IGXEventTimerCallback> m_deadlineCallback;

  friend struct GXTxnThreadRecord;
};

extern "C" GX_EXPORT GXTxnMgr* g_pGlblTxnMgr;
