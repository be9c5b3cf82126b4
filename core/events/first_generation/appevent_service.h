// GXAppEvent: the first-generation event service. On the main engine
// (configuration "ID" 0) it keeps the events: value lists stored below
// EVENTS, a table of them, and a timer list whose due events run in order on
// the service's own timer thread (the engine timer only wakes it). Elsewhere
// every call goes to the main engine as a request of kind 9; the main engine
// runs a forwarded set on a thread of the thread service (at most 16 at
// once) and replies from there.
#pragma once

#include <atomic>
#include <condition_variable>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ae_forward.h"
#include "ae_time.h"
#include "gx/appevents.h"
#include "gx/basic.h"
#include "gx/clock.h"
#include "gx/context.h"
#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/holder.h"
#include "gx/iids.h"
#include "gx/mailbox.h"
#include "gx/msgdb.h"
#include "gx/protmgr.h"
#include "gx/thread.h"

namespace gx::ae1 {

enum : unsigned long {
  kSubRegister = 1,
  kSubSet = 2,
  kSubEnable = 3,
  kSubDisable = 4,
  kSubDelete = 5,
  kSubQuery = 6,
  kSubEnum = 7,
};

inline constexpr gx::ae::ForwardKind kForwardKind{GXPROT_KIND_APPEVENT, GXE_AE1_NOCONNECTION, GXE_AE1_FORWARDFAILED,
                                                  GXMSG_AE1_REFUSEDPEER};

// Forwarded sets running at once on the main engine, at most.
constexpr unsigned long kMaxForwardedSets = 16;

struct Event;
using EventRef = std::shared_ptr<Event>;
using TimerList = std::multimap<time_t, EventRef>;

// One registered event.
struct Event {
  std::string name;
  std::mutex mutex;          // over `list`
  GXPtr<IGXValList> list;    // the checked copy; its Enable follows `enable`
  std::atomic<uint32_t> enable{0};
  bool hasTime = false;
  GXAETime time;
  std::atomic<bool> removed{false};
  // Guarded by the service's timer mutex.
  bool listed = false;
  TimerList::iterator position;

  // A copy of the kept list (null when memory runs out).
  GXPtr<IGXValList> Copy();
};

struct ServiceParts {
  GXPtr<IGXContext> context;
  GXPtr<IGXEventLog> log;
  GXPtr<IGXMsgDB> msgDB;
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
  std::shared_ptr<GXClock> clock;  // the real clock when null
};

class GXAppEvent final : public IGXAppEvent {
 public:
  explicit GXAppEvent(ServiceParts parts);

  // Reads the settings; on the main engine opens EVENTS, loads the stored
  // events and starts the timer thread.
  HRESULT Init();
  // Stops the timer thread, lets the services go (the module's last Uninit).
  void Shutdown();

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  GX_REFCOUNTED_IMPL(m_ref)

  HRESULT RegisterEvent(const char* name, IGXValList* event) override;
  HRESULT SetEvent(const char* name, unsigned long flags, IGXValList* values) override;
  HRESULT EnableEvent(const char* name) override;
  HRESULT DisableEvent(const char* name) override;
  HRESULT DeleteEvent(const char* name) override;
  HRESULT QueryEvent(const char* name, IGXValList** out) override;
  HRESULT EnumEvents(IGXEnumObject** out) override;

  HRESULT OnRecvBuffer(IGXConn* connection, unsigned long type, unsigned long requestKey, IGXBuffer* buffer);
  HRESULT SetConnMgr(IGXObject* o) { return m_connMgr.Set(o); }
  HRESULT GetConnMgr(IGXObject** out) { return m_connMgr.GetObject(out); }
  IGXProt* Protocol() { return &m_prot; }
  gx::ae::ProtRegistration& Registration() { return m_registrationOfProt; }

  bool IsMain() const { return m_main; }
  // The engine timer's callback: wakes the timer thread.
  void TimerDue();

 private:
  ~GXAppEvent();

  time_t Now() const;
  void Log(unsigned long id, const std::string& value);
  bool NameRefused(const char* name);
  EventRef Find(const char* name);
  HRESULT SetEnable(const char* name, uint32_t value);
  HRESULT Unload(const EventRef& event);
  void LoadEvents();

  // Timer list (timer_thread.cpp).
  void Arm(const EventRef& event);
  void Disarm(const EventRef& event);
  void RestartTimerLocked();
  void TimerLoop();
  void RunDue();

  // The actions (set_event.cpp).
  HRESULT Set(Event& event, unsigned long flags, IGXValList* values);
  HRESULT Request(Event& event, const std::string& text);

  // Kind 9 (kind9.cpp).
  HRESULT ForwardSet(const char* name, unsigned long flags, IGXValList* values);
  HRESULT ForwardQuery(const char* name, IGXValList** out);
  HRESULT ForwardEnum(IGXEnumObject** out);
  void ServeSet(IGXConn* connection, unsigned long requestKey, unsigned long type, std::string name,
                GXPtr<IGXValList> values);
  HRESULT ServeEnum(IGXConn* connection, unsigned long requestKey, unsigned long type);

  GXBasic m_ref;
  ServiceParts m_parts;
  bool m_main = false;
  std::string m_mailPath;
  GXPtr<IGXGDSKey> m_events;  // EVENTS, main engine only

  std::mutex m_serviceMutex;
  GXPtr<IGXModuleMailbox> m_mailbox;

  std::mutex m_registration;
  std::shared_mutex m_tableLock;
  std::unordered_map<std::string, EventRef> m_table;

  std::mutex m_timerMutex;
  TimerList m_timerList;
  GXPtr<IGXEvent> m_timer;
  GXPtr<IGXEventTimerCallback> m_timerCallback;
  std::condition_variable m_timerWake;
  bool m_timerDue = false;
  std::thread m_timerThread;

  mutex_t m_connMutex;
  GXServiceSlot<IGXConnMgr> m_connMgr{IID_IGXConnMgr, m_connMutex};
  GXHolder<GXAppEvent, IGXConnMgrClient, &GXAppEvent::SetConnMgr, &GXAppEvent::GetConnMgr> m_cc{this};
  gx::ae::ProtFace<GXAppEvent> m_prot{this};
  gx::ae::Forwarder m_forward;
  gx::ae::PeerCheck m_peers{kForwardKind.refusedPeer};
  gx::ae::ProtRegistration m_registrationOfProt;
  std::atomic<unsigned long> m_runningSets{0};
  std::atomic<bool> m_stopped{false};
};

}  // namespace gx::ae1
