// GXReqMgr: a request manager. It makes requests by class id, keeps them in
// its request table, queues them in its wait queue and runs them on its
// handler threads (handler_thread.cpp), between ThreadMin and ThreadMax.
//
// Shutdown (req_mgr_shutdown.cpp) ends the manager for good: it refuses new
// requests and threads, its handler threads run what is queued and what they
// run to its end and then end, and what is still queued once they have all
// ended (or when none runs) ends failed. Called from any other thread it
// returns once every handler thread has let the manager go; called on one of
// the manager's own handler threads it does not wait (that thread ends when
// its turn is over). The wait is bounded: threads still running a request
// after kShutdownWait are logged and left to end with their request.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gx/admin.h"
#include "gx/basic.h"
#include "gx/eventlog.h"
#include "gx/holder.h"
#include "gx/log_args.h"
#include "gx/module_glue.h"
#include "gx/msgdb.h"
#include "gx/ptr.h"
#include "gx/queue.h"
#include "gx/reqmgr.h"
#include "gx/request.h"
#include "gx/sync.h"
#include "gx/thread.h"
#include "handler_thread.h"
#include "req_mgr_admin.h"
#include "req_settings.h"
#include "request_table.h"

class GXReqModule;
class GXWaitQueue;
class GXRequestAdmin;

// Counts the handler threads that have not yet ended. Each thread holds it
// beside the manager and leaves it as the very last thing it does, after it
// has let the manager go, so that Shutdown can wait for that.
struct GXHandlerGate {
  std::mutex mutex;
  std::condition_variable none;
  uint32_t live = 0;

  void Enter();
  void Leave();
  // The threads still live when `limit` ran out first, else 0.
  uint32_t AwaitNone(std::chrono::milliseconds limit);
};

// The statistics of command 140 that requests keep up to date.
struct GXReqMgrCounters {
  // Requests created (high half, modulo 2^32) and alive (low half), changed
  // together in one step and read as one pair.
  static constexpr uint64_t kOneCreated = uint64_t{1} << 32;
  std::atomic<uint64_t> createdAlive{0};
  uint32_t Created() const { return static_cast<uint32_t>(createdAlive.load() >> 32); }
  uint32_t Alive() const { return static_cast<uint32_t>(createdAlive.load()); }
  std::atomic<uint32_t> suspended{0};
  std::atomic<uint64_t> totalRequestMs{0};
  // Client values (form, byte and number tokens) dropped because the
  // connector's environment set the name.
  std::atomic<uint32_t> clientValuesDropped{0};
};

class GXReqMgr final : public IGXRequestMgr {
 public:
  // How long Shutdown waits for handler threads still running a request.
  static constexpr std::chrono::milliseconds kShutdownWait{5000};

  // name may be null; the module and the callback are counted.
  GXReqMgr(GXReqModule* module, const char* name, IGXReqMgrCB* callback);

  // IGXRequestMgr
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override;
  unsigned long Release() override;
  HRESULT NewRequest(const GUID& classId, unsigned long a, unsigned long b, IGXObject* step,
                     IGXObject* dataIn, IGXObject* dataOut, IGXObject* extra, unsigned long c,
                     unsigned long d, IGXRequestAdmin** out) override;
  HRESULT GetRequest(IGXObject* reserved, tagGXRequestID* id, IGXRequestAdmin** out) override;
  HRESULT Startup() override;
  HRESULT Shutdown() override;

  // Handler threads (req_mgr_threads.cpp).
  HRESULT ThreadAdd();
  HRESULT ThreadDel();
  // Queues a request (SetState(3)) and adds a thread when the queue needs one.
  HRESULT QueueRequest(GXRequestAdmin* request);
  // Around a handler thread's wait in the queue; WaitBegins answers whether
  // the manager is shutting down (the thread then takes only what is queued).
  bool WaitBegins();
  void WaitEnds();
  // A handler thread's end, while it still holds the manager; the last one
  // to end after a Shutdown closes the queue.
  void HandlerEnds(IGXThread* thread);
  const std::shared_ptr<GXHandlerGate>& Gate() const { return m_gate; }
  bool ShuttingDown() const { return m_stopping.load(std::memory_order_acquire); }
  // A caller's thread running one of the requests (IGXRequestRunHere)
  // counts as a handler thread while it runs: false at ThreadMax. Its end
  // adds a handler thread when requests queued meanwhile need one.
  bool HereBegins();
  void HereEnds();
  uint32_t ThreadCount() const;
  uint32_t WaitingThreadCount() const;

  // Services handed over through the holders.
  HRESULT SetEventLog(IGXObject* log);
  HRESULT GetEventLog(IGXObject** out);
  HRESULT SetThreadMod(IGXObject* threads);
  HRESULT GetThreadMod(IGXObject** out);
  HRESULT SetQueue(IGXObject* queue);
  HRESULT GetQueue(IGXObject** out);
  GXPtr<IGXEventLog> EventLog() const { return m_eventLog.Get(); }
  GXPtr<IGXModuleThread> ThreadMod() const { return m_threadMod.Get(); }
  GXPtr<IGXQueue> Queue() const { return m_queue.Get(); }
  // The queue a handler turn or a queued request uses: the manager's own
  // (uncounted: the manager keeps it) or the one set, held.
  struct QueueInUse {
    IGXQueue* queue = nullptr;
    GXPtr<IGXQueue> held;
  };
  QueueInUse TurnQueue() const;
  // Whether a queue is set: the manager's own while it is in use, without
  // reading the slot.
  bool HasQueue() const { return m_ownQueueInUse.load() || Queue(); }

  // The request table, by the full request id.
  bool TableRequestAdd(const tagGXRequestID* id, GXRequestAdmin* request);
  // Removes the entry of that id when it holds `request` (any entry when null).
  bool TableRequestDel(const tagGXRequestID* id, const GXRequestAdmin* request = nullptr);

  // What requests report to their manager.
  void OnRequestCreated();
  void OnRequestKilled(const tagGXRequestID& id, const GXRequestAdmin* request, uint64_t elapsedNs,
                       bool wasSuspended);
  void TrackStateChange(unsigned long next, unsigned long previous);

  GXReqSettings& Settings() { return m_settings; }
  const GXAdminSettings& SettingsTable() const { return m_settingsTable; }
  const GXReqMgrCounters& Counters() const { return m_counters; }
  GXReqMgrCounters& Counters() { return m_counters; }
  bool Started() const { return m_started.load(); }
  GXPtr<IGXReqMgrCB> Callback() const { return m_callback; }
  GXPtr<IGXContext> Context() const;
  IGXMsgDB* MsgDB() const;
  const std::string& Name() const { return m_name; }
  const GXReqModule* Module() const { return m_module.get(); }

  // Logs a message of "gxreq" (flag 1) through the manager's event log; the
  // arguments are texts and integers (gx/log_args.h).
  template <class... Args>
  void Log(unsigned long id, unsigned long severity, const Args&... args) const {
    GXPtr<IGXEventLog> log = EventLog();
    GXLogMsg(log.get(), MsgDB(), id, severity, 1, args...);
  }

 private:
  friend struct GXReqMgrTestAccess;  // tests set the id the next request gets and the shutdown wait

  ~GXReqMgr();
  void AddThreadOnDemand();
  // The same for the queue a request was just added to, held by the caller.
  void AddThreadOnDemand(IGXQueue* queue);
  bool QueueNeedsThread(IGXQueue* queue) const;
  // One more thread place, below `limit` (ThreadMax): false at it.
  bool TakeThreadPlace(int64_t limit);
  // Rewrites m_ownQueueInUse from the queue slot.
  void NoteQueueInUse();
  // Shutdown's parts (req_mgr_shutdown.cpp).
  void WakeHandlers(const std::vector<GXPtr<IGXThread>>& handlers);
  void CloseQueue();
  // The manager's own wait queue when it is the queue in use, else empty.
  GXPtr<GXWaitQueue> OwnQueueInUse();

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXReqModule> m_module;
  std::string m_name;
  GXPtr<IGXReqMgrCB> m_callback;

  GXReqSettings m_settings;
  GXAdminSettings m_settingsTable;
  GXReqMgrCounters m_counters;
  std::atomic<uint64_t> m_nextId{0};
  std::atomic<bool> m_started{false};
  GXRequestTable m_table;

  // The thread count changes only through TakeThreadPlace and the other
  // compare-and-swap loops of req_mgr_threads.cpp, so ThreadMax holds
  // without a lock; the mutex keeps the handler list and the shutdown test
  // of ThreadAdd (the waiting count is kept without it, see WaitBegins).
  mutable std::mutex m_threadMutex;
  std::atomic<uint32_t> m_threadCount{0};
  std::atomic<uint32_t> m_waitingCount{0};
  std::vector<GXPtr<IGXThread>> m_handlers;  // the handler threads not yet ended
  GXPtr<IGXThread> m_closingThread;          // the last of them while it closes the queue
  std::atomic<bool> m_stopping{false};       // set once, under m_threadMutex
  std::atomic<bool> m_queueClosed{false};    // every handler thread has ended since
  std::shared_ptr<GXHandlerGate> m_gate = std::make_shared<GXHandlerGate>();
  std::chrono::milliseconds m_shutdownWait = kShutdownWait;

  mutex_t m_serviceMutex;  // declared before the slots that use it
  GXServiceSlot<IGXEventLog> m_eventLog{IID_IGXEventLog, m_serviceMutex};
  GXServiceSlot<IGXModuleThread> m_threadMod{IID_IGXModuleThread, m_serviceMutex};
  GXServiceSlot<IGXQueue> m_queue{IID_IGXQueue, m_serviceMutex};
  GXPtr<GXWaitQueue> m_ownQueue;  // the queue this manager made, which logs through it
  // Queues it made before (a later thread service after the queue was
  // cleared makes a new one): kept, since m_ownQueueInUse may still be read.
  std::vector<GXPtr<GXWaitQueue>> m_formerQueues;
  // m_ownQueue while it is the queue in use, else null; rewritten under
  // m_serviceMutex whenever a slot changes, read without it by HereEnds and
  // TurnQueue.
  std::atomic<GXWaitQueue*> m_ownQueueInUse{nullptr};

  GXHolder<GXReqMgr, IGXEventLogClient, &GXReqMgr::SetEventLog, &GXReqMgr::GetEventLog> m_ec{this};
  GXHolder<GXReqMgr, IGXModuleThreadClient, &GXReqMgr::SetThreadMod, &GXReqMgr::GetThreadMod> m_tc{this};
  GXHolder<GXReqMgr, IGXQueueClient, &GXReqMgr::SetQueue, &GXReqMgr::GetQueue> m_qc{this};
  GXOwnedAdmin<GXReqMgrAdmin> m_admin;
  GXReqMgrRunHere m_runHere{this};
};
