/*
 * Keeps the event table, the stored definitions below m_events and the timer list in step. Init
 * decides whether this engine is the main one; if not, calls are passed to m_forward and the table
 * stays empty. Registration and deletion run whole under m_registration, while m_tableLock covers
 * only the table itself, so lookups do not wait for the store. Events are shared by reference: one
 * obtained from Find can outlive its place in the table, and its `removed` flag tells the holder
 * so.
 */
#include "appevent_mgr.h"

#include <algorithm>
#include <new>
#include <vector>

#include "event_store.h"
#include "event_validation.h"
#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "timer_callback.h"
#include "trigger_msg.h"

namespace gx::ae2 {
namespace {

constexpr unsigned long kMaxWorkers = 64;

// A missing row or one that is not a number gives the default, while a number out of range is
// moved to the nearest limit. For Workers (default 1, range 1 to 64), 0 gives 1 and 200 gives 64.
unsigned long Bounded(IGXGDSKey* key, const char* name, unsigned long def, unsigned long low, unsigned long high) {
  StoredValue v;
  if (GXAEGdsKey(key, name, &v) != GX_OK || !v.present || v.type != GX_GDS_TYPE_NUMBER) return def;
  return v.number < low ? low : v.number > high ? high : v.number;
}

}  // namespace

// m_forward reads m_services, not the parameter, which has been moved from by then. This relies on
// m_services being declared before m_forward.
GXAppEventMgr::GXAppEventMgr(MgrServices services)
    : m_services(std::move(services)), m_forward(kForwardKind, m_services.log.get(), m_services.msgDB.get()) {
  if (!m_services.clock) m_services.clock = GXSteadyClock();
  GXDllLockInc();
}

// Covers a manager released without Shutdown: the timer callback was made with this object's
// address and must let go of it first.
GXAppEventMgr::~GXAppEventMgr() {
  if (m_timerCallback) m_timerCallback->Detach();
  if (m_queue) m_queue->Close();
  GXDllLockDec();
}

HRESULT GXAppEventMgr::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXAppEventMgr)
    found = static_cast<IGXAppEventMgr*>(this);
  else if (iid == IID_IGXProt)
    found = &m_prot;
  else if (iid == IID_IGXConnMgrClient)
    found = &m_cc;
  else if (iid == IID_IGXEventMgr && m_services.events)
    found = m_services.events.get();
  if (!found) return 0x8024000E;
  // The reference is taken on what was found, not on this object: for IID_IGXEventMgr that is a
  // different object, the engine's event manager.
  found->AddRef();
  *out = found;
  return GX_OK;
}

// Whole seconds, rounded down: 1999 ms gives 1.
time_t GXAppEventMgr::Now() const { return static_cast<time_t>(m_services.clock->WallMs() / 1000); }

void GXAppEventMgr::Log(unsigned long id, unsigned long severity, const std::string& value) {
  GXLogMsg(m_services.log.get(), m_services.msgDB.get(), id, severity, 0, value);
}

void GXAppEventMgr::Log(unsigned long id, unsigned long severity, long number, const std::string& value) {
  GXLogMsg(m_services.log.get(), m_services.msgDB.get(), id, severity, 0, number, value);
}

void GXAppEventMgr::Log(unsigned long id, unsigned long severity, const std::string& first, const std::string& second) {
  GXLogMsg(m_services.log.get(), m_services.msgDB.get(), id, severity, 0, first, second);
}

// Every engine gets a forwarding target and timeout; the store, queue, timer and workers follow
// only on the main engine, so m_main has to be settled first.
HRESULT GXAppEventMgr::Init() {
  IGXContext* context = m_services.context.get();
  if (GXPtr<IGXGDSKey> engine = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(context))) {
    // Starts at 1 and needs a successful read, so an engine whose ID cannot be read is not taken
    // for the main one.
    unsigned long id = 1;
    m_main = GXGDSGetKeyValueLong(engine.get(), "ID", &id) == GX_OK && id == 0;
  }
  // Where the main engine listens, and how long a forwarded call waits.
  m_forward.SetTarget(GXGetMainEngineHost(), static_cast<uint16_t>(GXGetMainEnginePort()));
  unsigned long timeout = gx::ae::kForwardTimeoutDefault;
  GXGDSCurrentGetLong(context, gx::ae::kForwardTimeoutRow.path, gx::ae::kForwardTimeoutRow.name, &timeout,
                      gx::ae::kForwardTimeoutDefault);
  timeout = std::clamp(timeout, gx::ae::kForwardTimeoutMin, gx::ae::kForwardTimeoutMax);
  // The setting is in seconds and is clamped before the conversion: 30 becomes 30000 ms.
  m_forward.SetTimeoutMs(timeout * 1000);
  GXPtr<IGXGDSKey> instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(context));
  // Elsewhere m_events stays empty, and the settings below keep the defaults from the header.
  if (m_main && instance) instance->CreateSubKey(GX_APPEVENT2_KEY, "", 0, m_events.put());
  if (m_events) {
    StoredValue path;
    // MPATH wins if it is stored as text; otherwise the server root's BasePath is used, and
    // without that the path stays empty.
    if (GXAEGdsKey(m_events.get(), "MPATH", &path) == GX_OK && path.present && path.type == GX_GDS_TYPE_TEXT) {
      m_mailPath = path.text;
    } else if (GXPtr<IGXGDSKey> root = [] {
                 IGXGDSKey* k = nullptr;
                 GXGDSOpenKey(GX_GDS_SERVER_ROOT, &k);
                 return GXPtr<IGXGDSKey>::Adopt(k);
               }()) {
      StoredValue base;
      if (GXAEGdsKey(root.get(), "BasePath", &base) == GX_OK && base.present && base.type == GX_GDS_TYPE_TEXT)
        m_mailPath = base.text;
    }
    {
      std::lock_guard<std::mutex> hold(m_serviceMutex);
      GXContextGetMailboxModule(context, m_mailbox.put());
    }
    m_workers = Bounded(m_events.get(), "Workers", 1, 1, kMaxWorkers);
    m_maxQueued = Bounded(m_events.get(), "MaxQueuedTriggers", 10000, 1, 1000000);
  }
  if (!m_main) return GX_OK;

  m_queue = std::make_unique<GXMsgQueue>(m_services.events.get(), new (std::nothrow) GXFIFO(GXFIFO_OWNS),
                                         new (std::nothrow) GXFIFO(GXFIFO_OWNS));
  // LoadEvents arms timed events, so the callback has to exist before it runs. Without an open
  // queue or an event manager no stored event is loaded.
  if (m_queue->Open() == GX_OK && m_services.events) {
    m_timerCallback = GXPtr<TimerCallback>::Adopt(new (std::nothrow) TimerCallback(this));
    LoadEvents();
  }
  return StartWorkers();
}

void GXAppEventMgr::Shutdown() {
  // The exchange lets one caller through; later calls, such as the module's destructor after Stop,
  // return at once.
  if (m_stopped.exchange(true)) return;
  // Leaves the protocol manager first, so that other engines' requests stop coming before the
  // table and queue are taken down.
  m_registrationOfProt.Remove();
  if (m_timerCallback) m_timerCallback->Detach();
  GXPtr<IGXEvent> timer;
  {
    std::lock_guard<std::mutex> hold(m_timerMutex);
    std::swap(timer, m_timer);
    // `listed` must match membership of the list, because an event held elsewhere may still be
    // disarmed later.
    for (auto& [when, event] : m_timerList) event->listed = false;
    m_timerList.clear();
  }
  if (timer) {
    GXPtr<IGXEventTimer> handle = timer.as<IGXEventTimer>(IID_IGXEventTimer);
    if (handle) handle->Cancel();
  }
  if (m_queue) m_queue->Close();
  std::unordered_map<std::string, EventRef> table;
  {
    // The events are swapped into a local table and released when the function returns, outside
    // the lock.
    std::unique_lock<std::shared_mutex> hold(m_tableLock);
    table.swap(m_table);
  }
  GXPtr<IGXModuleMailbox> mailbox;
  {
    std::lock_guard<std::mutex> hold(m_serviceMutex);
    std::swap(mailbox, m_mailbox);
  }
  // The context holds this manager under its name, and the connection
  // manager the context: let them go here.
  m_cc.Detach();
  m_connMgr.Set(nullptr);
  m_services.context.reset();
}

bool GXAppEventMgr::NameRefused(const char* name) {
  if (GXAEValidName(name)) return false;
  Log(GXE_AE2_BADNAME, GX_SEV_WARNING, GXAEShownName(name));
  return true;
}

// The returned reference keeps the event alive after the lock is gone, even if it is deleted
// meanwhile; callers for whom that matters check `removed`.
EventRef GXAppEventMgr::Find(const char* name) {
  std::shared_lock<std::shared_mutex> hold(m_tableLock);
  auto it = m_table.find(name);
  return it == m_table.end() ? EventRef() : it->second;
}

// Works locally on any engine: the new object is in no table until RegisterEvent is called with
// it.
HRESULT GXAppEventMgr::CreateEvent(const char* name, IGXAppEventObj** out) {
  if (!name || !out) return GXE_NOTAVAILABLE;
  *out = GXAppEventObj::Create(name);
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

HRESULT GXAppEventMgr::RegisterEvent(IGXAppEventObj* event) {
  if (!event) return GXE_NOTAVAILABLE;
  // Starts empty, so a name that GetName does not supply reaches the check as an empty string. The
  // check comes before forwarding, so a bad name never leaves this engine.
  char name[GXAE_NAME_MAX + 1] = "";
  event->GetName(name, sizeof name);
  if (NameRefused(name)) return GXE_NOTAVAILABLE;
  if (!m_main) return m_forward.Call(m_connMgr.Get().get(), name, kSubRegister, event);
  if (!m_events) {
    Log(GXE_AE2_NOEVENTSKEY, GX_SEV_WARNING, "");
    return GXE_AE2_NOEVENTSKEY;
  }
  return RegisterEvent(name, event);
}

// Replaces in a fixed order: the old event leaves the table, timer list and store, then the new
// one is validated, stored, armed and entered. The old event stays gone if a later step fails.
HRESULT GXAppEventMgr::RegisterEvent(const char* name, IGXAppEventObj* event) {
  std::lock_guard<std::mutex> registration(m_registration);
  EventRef old;
  {
    std::unique_lock<std::shared_mutex> hold(m_tableLock);
    auto it = m_table.find(name);
    if (it != m_table.end()) {
      old = std::move(it->second);
      m_table.erase(it);
      // Tells those who still hold a reference, such as SetEnable, that the event is no longer
      // registered.
      old->removed = true;
    }
  }
  if (old) {
    Log(GXE_AE2_REPLACED, GX_SEV_WARNING, name);
    if (HRESULT r = Unload(old)) return r;
  }
  GXPtr<IGXGDSKey> existing;
  // The replaced event's key is deleted by now, so a key found here belongs to a definition that
  // is not in the table, for instance one LoadEvents skipped. It is refused, not overwritten.
  if (m_events->GetSubKey(name, existing.put()) == GX_OK && existing) {
    Log(GXE_AE2_STORED, GX_SEV_ERROR, name);
    return GXE_AE2_STORED;
  }
  GXPtr<GXAppEventObj> cleaned;
  if (HRESULT r = GXAEValidateEvent(event, m_services.log.get(), m_services.msgDB.get(), cleaned.put())) return r;
  EventRef el;
  // Built from the object that validation returned, not from the caller's.
  if (HRESULT r = EventEl::FromObject(cleaned.get(), &el)) return r;
  if (HRESULT r = GXAEStoreEvent(m_events.get(), *el)) {
    if (r == GXE_AE2_KEYCREATE) Log(GXE_AE2_KEYCREATE, GX_SEV_ERROR, name);
    m_events->DeleteKey(name);  // no half-written definition left for the next start
    return r;
  }
  if (el->enable == 1 && el->hasTime) Arm(el);
  try {
    std::unique_lock<std::shared_mutex> hold(m_tableLock);
    m_table.emplace(el->name, el);
  } catch (const std::bad_alloc&) {
    // The event was armed before it was entered, so the timer list would otherwise keep an event
    // that no name leads to.
    Disarm(el);
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

// Callers hold m_registration and have already taken the event out of the table. The result is
// that of the store's deletion.
HRESULT GXAppEventMgr::Unload(const EventRef& event) {
  if (event->hasTime) Disarm(event);
  return m_events->DeleteKey(event->name.c_str());
}

HRESULT GXAppEventMgr::GetEvent(const char* name, IGXAppEventObj** out) {
  if (!out) return GXE_NOTAVAILABLE;
  *out = nullptr;
  if (!name) return GXE_NOTAVAILABLE;
  if (!m_main) return ForwardGet(name, out);
  EventRef event = Find(name);
  if (!event) return GXE_AE2_UNKNOWN;
  GXAppEventObj* copy = nullptr;
  // The caller gets a copy, so changing it does not alter the registered event.
  if (HRESULT r = event->object->Copy(&copy)) return r;
  *out = copy;
  return GX_OK;
}

HRESULT GXAppEventMgr::SetEnable(const char* name, uint32_t value) {
  if (!name) return GXE_NOTAVAILABLE;
  if (!m_main) return m_forward.Call(m_connMgr.Get().get(), name, value ? kSubEnable : kSubDisable, nullptr);
  EventRef event = Find(name);
  if (!event) {
    Log(GXE_AE2_UNKNOWN, GX_SEV_WARNING, GXAEShownName(name));
    return GXE_AE2_UNKNOWN;
  }
  // Only a call that really changes the flag goes on: enabling an enabled event returns GX_OK
  // without touching the store or the timer list.
  if (event->enable.exchange(value) == value) return GX_OK;
  GXPtr<IGXValList> attributes;
  // GetEvent and EnumEvents copy this object, so its attributes have to follow the flag.
  event->object->GetAttributes(attributes.put());
  if (attributes) GXSetValList(attributes.get(), GXAE_ATTR_ENABLE, GXVT_UI4, GXVALUE{.ulVal = value});
  {
    std::lock_guard<std::mutex> registration(m_registration);
    // Without this check, under the registration lock, an event deleted and registered anew in the
    // meantime would have its new stored definition changed through the old event.
    if (!event->removed) {
      GXPtr<IGXGDSKey> key;
      if (m_events->GetSubKey(event->name.c_str(), key.put()) == GX_OK && key)
        key->SetValue("Enable", GX_GDS_TYPE_NUMBER, &value, sizeof value);
    }
  }
  if (event->hasTime) {
    if (value == 1 && !event->removed) Arm(event);
    else Disarm(event);
  }
  return GX_OK;
}

HRESULT GXAppEventMgr::EnableEvent(const char* name) { return SetEnable(name, 1); }
HRESULT GXAppEventMgr::DisableEvent(const char* name) { return SetEnable(name, 0); }

HRESULT GXAppEventMgr::DeleteEvent(const char* name) {
  if (!name) return GXE_NOTAVAILABLE;
  if (!m_main) return m_forward.Call(m_connMgr.Get().get(), name, kSubDelete, nullptr);
  // Held until the stored key is gone, so a registration of the same name cannot start between the
  // two removals.
  std::lock_guard<std::mutex> registration(m_registration);
  EventRef event;
  {
    std::unique_lock<std::shared_mutex> hold(m_tableLock);
    auto it = m_table.find(name);
    if (it != m_table.end()) {
      event = std::move(it->second);
      m_table.erase(it);
      event->removed = true;
    }
  }
  if (!event) {
    Log(GXE_AE2_UNKNOWN, GX_SEV_WARNING, GXAEShownName(name));
    return GXE_AE2_UNKNOWN;
  }
  return Unload(event);
}

HRESULT GXAppEventMgr::Snapshot(std::vector<EventRef>* out) {
  try {
    std::shared_lock<std::shared_mutex> hold(m_tableLock);
    // Room is made first, so running out of memory shows before any reference is added.
    out->reserve(m_table.size());
    for (const auto& [name, event] : m_table) out->push_back(event);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  return GX_OK;
}

HRESULT GXAppEventMgr::EnumEvents(IGXEnumObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_main) return ForwardEnum(out);
  std::vector<EventRef> events;
  if (HRESULT r = Snapshot(&events)) return r;
  // Owns the copies while `objects` passes them on as bare pointers; it must live until the
  // enumeration is made.
  std::vector<GXPtr<GXAppEventObj>> copies(events.size());
  std::vector<IGXObject*> objects(events.size());
  for (size_t i = 0; i < events.size(); ++i) {
    // One failed copy fails the whole call; no partial list is returned.
    if (events[i]->object->Copy(copies[i].put()) != GX_OK) return GXE_OUTOFMEMORY;
    objects[i] = static_cast<IGXAppEventObj*>(copies[i].get());
  }
  *out = GXCreateEnumObject(objects.data(), objects.size());
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

void GXAppEventMgr::LoadEvents() {
  if (!m_events) {
    Log(GXE_AE2_NOEVENTSKEY, GX_SEV_WARNING, "");
    return;
  }
  const StoreLog log{m_services.log.get(), m_services.msgDB.get()};
  // Each `continue` still moves to the next index, so one bad definition does not stop the rest.
  // Any error other than GXE_GDS_TOOSMALL ends the loop.
  for (unsigned long i = 0;; ++i) {
    char name[GXAE_NAME_STORED + 1];
    // Set anew each round, since the call receives its address and may change it.
    unsigned long size = sizeof name;
    const HRESULT e = m_events->EnumSubKeys(i, name, &size);
    if (e == GXE_GDS_TOOSMALL) continue;  // a name no registration writes
    if (e != GX_OK) break;
    if (!GXAEValidName(name)) {
      Log(GXE_AE2_BADNAME, GX_SEV_WARNING, GXAEShownName(name));
      continue;
    }
    if (Find(name)) continue;
    EventRef event;
    // A definition that cannot be loaded is skipped but its key is left alone, and RegisterEvent
    // then answers GXE_AE2_STORED for that name.
    if (GXAELoadEvent(m_events.get(), name, log, &event) != GX_OK || !event) continue;
    try {
      std::unique_lock<std::shared_mutex> hold(m_tableLock);
      m_table.emplace(event->name, event);
    } catch (const std::bad_alloc&) {
      continue;
    }
    // Armed only once it is in the table, so the failure path above has nothing to disarm.
    if (event->enable == 1 && event->hasTime) Arm(event);
  }
}

}  // namespace gx::ae2
