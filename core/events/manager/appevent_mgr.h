// GXAppEventMgr: the engine's application event manager. On the main engine
// (configuration "ID" 0) it keeps the events: the table of registered ones,
// their definitions below EVENTS2, the timer list with one engine timer for
// its head, and the trigger queue that its worker threads serve. On other
// engines every call but CreateEvent is sent to the main engine (message
// kind 11) and answered with its result; the main engine serves those
// requests through the manager's protocol face.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ae_forward.h"
#include "event_el.h"
#include "gx/appevents.h"
#include "gx/basic.h"
#include "gx/clock.h"
#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/holder.h"
#include "gx/mailbox.h"
#include "gx/msgdb.h"
#include "gx/module_glue.h"
#include "gx/msgqueue.h"
#include "gx/object.h"
#include "gx/order.h"
#include "gx/protmgr.h"
#include "gx/thread.h"

namespace gx::ae2 {

class TimerCallback;
class TriggerMsg;
class GXAppEventMgr;

// The kind-11 subtypes.
enum : unsigned long {
  kSubRegister = 1,
  kSubTriggerSync = 2,
  kSubTriggerAsync = 3,
  kSubEnable = 4,
  kSubDisable = 5,
  kSubDelete = 6,
  kSubGet = 7,
  kSubEnum = 8,
};

// The kind-11 codes.
inline constexpr gx::ae::ForwardKind kForwardKind{GXPROT_KIND_APPEVENT2, 0x8067001E, 0x8067001F, 0x8067002D};

// What the module hands its manager.
struct MgrServices {
  GXPtr<IGXContext> context;
  GXPtr<IGXEventLog> log;
  GXPtr<IGXMsgDB> msgDB;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
  std::shared_ptr<GXClock> clock;  // next firing times; the real clock when null
};

class GXAppEventMgr final : public IGXAppEventMgr {
 public:
  explicit GXAppEventMgr(MgrServices services);

  // Reads the settings; on the main engine opens EVENTS2, starts the
  // trigger queue, loads the stored events and starts the workers.
  HRESULT Init();
  // Stops the timer and the workers and lets the services go (the module's
  // last Uninit). Triggers still queued end with GXE_QUEUE_CLOSED.
  void Shutdown();
  // The protocol face for kind 11, and its place in the protocol manager
  // (taken out again by Shutdown).
  IGXProt* Protocol() { return &m_prot; }
  gx::ae::ProtRegistration& Registration() { return m_registrationOfProt; }

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT CreateEvent(const char* name, IGXAppEventObj** out) override;
  HRESULT RegisterEvent(IGXAppEventObj* event) override;
  HRESULT GetEvent(const char* name, IGXAppEventObj** out) override;
  HRESULT TriggerEvent(const char* name, IGXValList* values, char synchronous) override;
  HRESULT EnableEvent(const char* name) override;
  HRESULT DisableEvent(const char* name) override;
  HRESULT DeleteEvent(const char* name) override;
  HRESULT EnumEvents(IGXEnumObject** out) override;

  // The main engine's registration under a name already checked.
  HRESULT RegisterEvent(const char* name, IGXAppEventObj* event);
  // The timer callback: queues what is due and arms the timer for the new head.
  void Timer();
  // A request of kind 11 from another engine (forward_calls.cpp).
  HRESULT OnRecvBuffer(IGXConn* connection, unsigned long type, unsigned long requestKey, IGXBuffer* buffer);
  HRESULT SetConnMgr(IGXObject* o) { return m_connMgr.Set(o); }
  HRESULT GetConnMgr(IGXObject** out) { return m_connMgr.GetObject(out); }

  bool IsMain() const { return m_main; }
  const std::string& MailPath() const { return m_mailPath; }
  unsigned long Workers() const { return m_workers; }
  // Triggers queued and not yet taken by a worker.
  unsigned long QueuedTriggers() const { return m_queue ? m_queue->Depth() : 0; }

 private:
  friend class TriggerMsg;
  ~GXAppEventMgr();

  time_t Now() const;
  void Log(unsigned long id, unsigned long severity, const std::string& value);
  void Log(unsigned long id, unsigned long severity, long number, const std::string& value);
  void Log(unsigned long id, unsigned long severity, const std::string& first, const std::string& second);
  // The event of that name with a reference, or empty (read lock).
  EventRef Find(const char* name);
  // Every registered event, each with a reference (read lock).
  HRESULT Snapshot(std::vector<EventRef>* out);
  // Refuses a bad name: 0x8067002C logged, GXE_NOTAVAILABLE.
  bool NameRefused(const char* name);
  void LoadEvents();
  HRESULT Unload(const EventRef& event);
  HRESULT SetEnable(const char* name, uint32_t value);

  // Timer list (timer_list.cpp).
  void Arm(const EventRef& event);
  void Disarm(const EventRef& event);
  void RestartTimerLocked();  // m_timerMutex held

  // Forwarded calls (forward_calls.cpp).
  HRESULT ForwardGet(const char* name, IGXAppEventObj** out);
  HRESULT ForwardEnum(IGXEnumObject** out);
  HRESULT ServeTrigger(IGXConn* connection, unsigned long requestKey, unsigned long type,
                       const gx::ae::ForwardedRequest& request);
  HRESULT ServeEnum(IGXConn* connection, unsigned long requestKey, unsigned long type);

  // Triggers (triggers.cpp).
  HRESULT StartWorkers();
  static unsigned long WorkerProc(void* argument);
  void WorkerLoop();
  // A local caller's trigger: a synchronous one runs on the caller's
  // thread; an asynchronous one is answered once an idle worker takes it,
  // or, with none free, is started on the caller's thread.
  HRESULT Enqueue(const EventRef& event, IGXValList* values, bool synchronous);
  HRESULT EnqueueAndAwaitTake(const EventRef& event, IGXValList* values);
  // Puts a message on the trigger queue unless MaxQueuedTriggers wait there
  // already (GXE_NOTAVAILABLE) or, `toAnIdleWorker`, no worker is free to
  // take it at once; on failure the message stays the caller's.
  HRESULT Queue(TriggerMsg* message, bool toAnIdleWorker = false);
  // A timer's firing: queued, answered to nobody.
  void EnqueueFiring(const EventRef& event);
  // The place of an idle worker, taken for a trigger run on another thread
  // (false when every worker is busy or has a message), and given back.
  bool TakePlace();
  void GiveBackPlace();
  // A trigger run on this thread as a worker runs it.
  HRESULT RunInPlace(EventEl& event, IGXValList* values, bool synchronous);
  // Queues a trigger from another engine; the worker replies (when it takes
  // an asynchronous one, when it has run a synchronous one). Otherwise the
  // reply goes at once (a disabled event, a full queue).
  void EnqueueRemote(const EventRef& event, GXPtr<IGXValList> values, bool synchronous, IGXConn* connection,
                     unsigned long requestKey, unsigned long type);
  // Runs a synchronous trigger from another engine on the receive thread
  // that got it and replies, in place of an idle worker, once another thread
  // receives on the connection; false when it cannot (no idle worker, no
  // hand-off): the caller queues it.
  bool RunRemoteHere(const EventRef& event, IGXValList* values, IGXConn* connection, unsigned long requestKey,
                     unsigned long type);
  HRESULT Trigger(EventEl& event, IGXValList* values, bool synchronous);

  // Actions (actions.cpp).
  HRESULT DoAction(EventEl& event, const ActionDef& action, IGXValList* values, bool wait, IGXOrder** slot);
  HRESULT NewRequest(EventEl& event, const ActionDef& action, IGXValList* values, bool wait, IGXOrder** slot);
  HRESULT ServletRequest(EventEl& event, const std::string& text, IGXValList* values, bool wait, IGXOrder** slot);
  HRESULT RunRequest(const char* classId, IGXValList* input, bool wait, IGXOrder** slot);
  HRESULT SendEMail(EventEl& event, const ActionDef& action);

  GXBasic m_ref;
  MgrServices m_services;
  bool m_main = false;
  unsigned long m_workers = 1;
  unsigned long m_maxQueued = 10000;
  std::string m_mailPath;
  GXPtr<IGXGDSKey> m_events;  // EVENTS2, main engine only

  std::mutex m_serviceMutex;  // the mailbox module, fetched when first needed
  GXPtr<IGXModuleMailbox> m_mailbox;

  std::mutex m_registration;  // registration with its replacement, and deletion
  std::shared_mutex m_tableLock;
  std::unordered_map<std::string, EventRef> m_table;

  std::mutex m_timerMutex;
  TimerList m_timerList;
  GXPtr<IGXEvent> m_timer;  // the engine timer for the head
  GXPtr<TimerCallback> m_timerCallback;

  // Forwarding (every engine) and the protocol face (the main engine serves it).
  mutex_t m_connMutex;
  GXServiceSlot<IGXConnMgr> m_connMgr{IID_IGXConnMgr, m_connMutex};
  GXHolder<GXAppEventMgr, IGXConnMgrClient, &GXAppEventMgr::SetConnMgr, &GXAppEventMgr::GetConnMgr> m_cc{this};
  gx::ae::ProtFace<GXAppEventMgr> m_prot{this};
  gx::ae::Forwarder m_forward;
  gx::ae::PeerCheck m_peers{kForwardKind.refusedPeer};
  gx::ae::ProtRegistration m_registrationOfProt;

  std::unique_ptr<GXMsgQueue> m_queue;
  std::mutex m_idleMutex;
  unsigned long m_waitingWorkers = 0;  // workers blocked on the queue
  unsigned long m_hereRuns = 0;        // triggers run elsewhere in the places of idle workers
  std::condition_variable m_placeFreed;  // one of them ended
  std::atomic<bool> m_stopped{false};
};

}  // namespace gx::ae2
