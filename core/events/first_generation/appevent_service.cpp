#include "appevent_service.h"

#include <algorithm>
#include <new>

#include "ae_actions.h"
#include "ae_gds.h"
#include "event_list.h"
#include "gx/engine_identity.h"
#include "gx/iids.h"
#include "gx/log_args.h"
#include "gx/module_glue.h"
#include "val_list_copy.h"

namespace gx::ae1 {

using gx::ae::GXAEShownName;
using gx::ae::GXAEValidName;

GXPtr<IGXValList> Event::Copy() {
  std::lock_guard<std::mutex> hold(mutex);
  GXPtr<IGXValList> copy;
  if (list) GXAECloneValList(list.get(), copy.put());
  return copy;
}

namespace {

// A new element for a checked list, or empty when memory runs out.
EventRef NewEvent(const char* name, GXPtr<IGXValList> kept) {
  try {
    auto el = std::make_shared<Event>();
    el->name = name;
    int64_t enable = 0;
    NumberOf(kept.get(), GXAE_ATTR_ENABLE, &enable);
    el->enable = static_cast<uint32_t>(enable);
    if (const char* time = TextOf(kept.get(), GXAE_ATTR_TIME)) el->hasTime = el->time.ValidateTime(time) == GX_OK;
    el->list = std::move(kept);
    return el;
  } catch (const std::bad_alloc&) {
    return {};
  }
}

}  // namespace

GXAppEvent::GXAppEvent(ServiceParts parts)
    : m_parts(std::move(parts)), m_forward(kForwardKind, m_parts.log.get(), m_parts.msgDB.get()) {
  if (!m_parts.clock) m_parts.clock = GXSteadyClock();
  GXDllLockInc();
}

GXAppEvent::~GXAppEvent() {
  Shutdown();
  GXDllLockDec();
}

HRESULT GXAppEvent::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  if (iid == IID_IUnknown || iid == IID_IGXObject || iid == IID_IGXAppEvent) found = static_cast<IGXAppEvent*>(this);
  else if (iid == IID_IGXProt) found = &m_prot;
  else if (iid == IID_IGXConnMgrClient) found = &m_cc;
  if (!found) return 0x8024000E;
  found->AddRef();
  *out = found;
  return GX_OK;
}

time_t GXAppEvent::Now() const { return static_cast<time_t>(m_parts.clock->WallMs() / 1000); }

void GXAppEvent::Log(unsigned long id, const std::string& value) {
  GXLogMsg(m_parts.log.get(), m_parts.msgDB.get(), id, GX_SEV_WARNING, 0, value);
}

bool GXAppEvent::NameRefused(const char* name) {
  if (GXAEValidName(name)) return false;
  Log(GXMSG_AE1_BADNAME, GXAEShownName(name));
  return true;
}

EventRef GXAppEvent::Find(const char* name) {
  std::shared_lock<std::shared_mutex> hold(m_tableLock);
  auto it = m_table.find(name);
  return it == m_table.end() ? EventRef() : it->second;
}

HRESULT GXAppEvent::Init() {
  IGXContext* context = m_parts.context.get();
  if (GXPtr<IGXGDSKey> engine = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrentEngine(context))) {
    unsigned long id = 1;
    m_main = GXGDSGetKeyValueLong(engine.get(), "ID", &id) == GX_OK && id == 0;
  }
  m_forward.SetTarget(GXGetMainEngineHost(), static_cast<uint16_t>(GXGetMainEnginePort()));
  // The forward time-out is the second generation's setting: one bound for both.
  unsigned long timeout = gx::ae::kForwardTimeoutDefault;
  GXGDSCurrentGetLong(context, gx::ae::kForwardTimeoutRow.path, gx::ae::kForwardTimeoutRow.name, &timeout,
                      gx::ae::kForwardTimeoutDefault);
  m_forward.SetTimeoutMs(std::clamp(timeout, gx::ae::kForwardTimeoutMin, gx::ae::kForwardTimeoutMax) * 1000);
  GXPtr<IGXGDSKey> instance = GXPtr<IGXGDSKey>::Adopt(GXGDSCurrent(context));
  if (m_main && instance) instance->CreateSubKey(GX_APPEVENT_KEY, "", 0, m_events.put());
  if (m_events) {
    gx::ae::StoredValue path;
    if (gx::ae::GXAEGdsKey(m_events.get(), "MPATH", &path) == GX_OK && path.present &&
        path.type == GX_GDS_TYPE_TEXT) {
      m_mailPath = path.text;
    } else {
      GXPtr<IGXGDSKey> root;
      gx::ae::StoredValue base;
      if (GXGDSOpenKey(GX_GDS_SERVER_ROOT, root.put()) == GX_OK && root &&
          gx::ae::GXAEGdsKey(root.get(), "BasePath", &base) == GX_OK && base.present && base.type == GX_GDS_TYPE_TEXT)
        m_mailPath = base.text;
    }
    std::lock_guard<std::mutex> hold(m_serviceMutex);
    GXContextGetMailboxModule(context, m_mailbox.put());
  }
  if (!m_main || !m_parts.events) return GX_OK;
  LoadEvents();
  try {
    m_timerThread = std::thread([this] { TimerLoop(); });
  } catch (const std::system_error&) {
    return GXE_NOTAVAILABLE;
  }
  return GX_OK;
}

void GXAppEvent::Shutdown() {
  if (m_stopped.exchange(true)) return;
  m_registrationOfProt.Remove();
  GXPtr<IGXEvent> timer;
  {
    std::lock_guard<std::mutex> hold(m_timerMutex);
    std::swap(timer, m_timer);
    for (auto& [when, event] : m_timerList) event->listed = false;
    m_timerList.clear();
    m_timerWake.notify_all();
  }
  if (timer) {
    GXPtr<IGXEventTimer> handle = timer.as<IGXEventTimer>(IID_IGXEventTimer);
    if (handle) handle->Cancel();
  }
  if (m_timerThread.joinable()) {
    if (m_timerThread.get_id() == std::this_thread::get_id()) m_timerThread.detach();
    else m_timerThread.join();
  }
  {
    std::unique_lock<std::shared_mutex> hold(m_tableLock);
    m_table.clear();
  }
  {
    std::lock_guard<std::mutex> hold(m_serviceMutex);
    m_mailbox.reset();
  }
  m_cc.Detach();
  m_connMgr.Set(nullptr);
  m_parts.context.reset();
}

HRESULT GXAppEvent::RegisterEvent(const char* name, IGXValList* event) {
  if (!name || !event || NameRefused(name)) return GXE_NOTAVAILABLE;
  if (!m_main) return m_forward.Call(m_connMgr.Get().get(), name, kSubRegister, event);
  if (!m_events) {
    Log(GXE_AE1_NOEVENTSKEY, "");
    return GXE_AE1_NOEVENTSKEY;
  }
  std::lock_guard<std::mutex> registration(m_registration);
  GXPtr<IGXGDSKey> existing;
  if (m_events->GetSubKey(name, existing.put()) == GX_OK && existing) {
    Log(GXE_AE1_STORED, name);
    return GXE_AE1_STORED;
  }
  GXPtr<IGXValList> kept;
  if (HRESULT r = ValidateEvent(name, event, m_parts.log.get(), m_parts.msgDB.get(), kept.put())) return r;
  EventRef el = NewEvent(name, kept);
  if (!el) return GXE_OUTOFMEMORY;
  if (HRESULT r = StoreEventList(m_events.get(), name, kept.get())) {
    if (r == GXE_AE1_KEYCREATE) Log(GXE_AE1_KEYCREATE, name);
    m_events->DeleteKey(name);  // no half-written definition left for the next start
    return r;
  }
  if (Find(name)) {
    // Kept, the new one dropped: an event is never replaced.
    Log(GXE_AE1_INTABLE, name);
    return GXE_AE1_INTABLE;
  }
  try {
    std::unique_lock<std::shared_mutex> hold(m_tableLock);
    m_table.emplace(el->name, el);
  } catch (const std::bad_alloc&) {
    m_events->DeleteKey(name);
    return GXE_OUTOFMEMORY;
  }
  if (el->enable == 1 && el->hasTime) Arm(el);
  return GX_OK;
}

HRESULT GXAppEvent::SetEnable(const char* name, uint32_t value) {
  if (!name) return GXE_NOTAVAILABLE;
  if (!m_main) return m_forward.Call(m_connMgr.Get().get(), name, value ? kSubEnable : kSubDisable, nullptr);
  EventRef event = Find(name);
  if (!event) {
    Log(GXE_AE1_UNKNOWN, GXAEShownName(name));
    return GXE_AE1_UNKNOWN;
  }
  if (event->enable.exchange(value) == value) return GX_OK;
  {
    std::lock_guard<std::mutex> hold(event->mutex);
    GXSetValList(event->list.get(), GXAE_ATTR_ENABLE, GXVT_UI4, GXVALUE{.ulVal = value});
  }
  {
    std::lock_guard<std::mutex> registration(m_registration);
    GXPtr<IGXGDSKey> key;
    if (!event->removed && m_events->GetSubKey(event->name.c_str(), key.put()) == GX_OK && key)
      key->SetValue("Enable", GX_GDS_TYPE_NUMBER, &value, sizeof value);
  }
  if (event->hasTime) {
    if (value == 1 && !event->removed) Arm(event);
    else Disarm(event);
  }
  return GX_OK;
}

HRESULT GXAppEvent::EnableEvent(const char* name) { return SetEnable(name, 1); }
HRESULT GXAppEvent::DisableEvent(const char* name) { return SetEnable(name, 0); }

HRESULT GXAppEvent::Unload(const EventRef& event) {
  if (event->hasTime) Disarm(event);
  return m_events->DeleteKey(event->name.c_str());
}

HRESULT GXAppEvent::DeleteEvent(const char* name) {
  if (!name) return GXE_NOTAVAILABLE;
  if (!m_main) return m_forward.Call(m_connMgr.Get().get(), name, kSubDelete, nullptr);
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
    Log(GXE_AE1_UNKNOWN, GXAEShownName(name));
    return GXE_AE1_UNKNOWN;
  }
  return Unload(event);
}

HRESULT GXAppEvent::QueryEvent(const char* name, IGXValList** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!name) return GXE_NOTAVAILABLE;
  if (!m_main) return ForwardQuery(name, out);
  EventRef event = Find(name);
  if (!event) {
    Log(GXE_AE1_UNKNOWN, GXAEShownName(name));
    return GXE_AE1_UNKNOWN;
  }
  GXPtr<IGXValList> copy = event->Copy();
  if (!copy) return GXE_OUTOFMEMORY;
  *out = copy.detach();
  return GX_OK;
}

HRESULT GXAppEvent::EnumEvents(IGXEnumObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (!m_main) return ForwardEnum(out);
  std::vector<EventRef> events;
  try {
    std::shared_lock<std::shared_mutex> hold(m_tableLock);
    for (const auto& [name, event] : m_table) events.push_back(event);
  } catch (const std::bad_alloc&) {
    return GXE_OUTOFMEMORY;
  }
  std::vector<GXPtr<IGXValList>> copies;
  std::vector<IGXObject*> objects;
  for (const EventRef& e : events) {
    copies.push_back(e->Copy());
    if (!copies.back()) return GXE_OUTOFMEMORY;
    objects.push_back(copies.back().get());
  }
  *out = GXCreateEnumObject(objects.data(), objects.size());
  return *out ? GX_OK : GXE_OUTOFMEMORY;
}

void GXAppEvent::LoadEvents() {
  for (unsigned long i = 0;; ++i) {
    char name[GXAE_NAME_STORED + 1];
    unsigned long size = sizeof name;
    const HRESULT e = m_events->EnumSubKeys(i, name, &size);
    if (e == GXE_GDS_TOOSMALL) continue;  // a name no registration writes
    if (e != GX_OK) break;
    if (!GXAEValidName(name)) {
      Log(GXMSG_AE1_BADNAME, GXAEShownName(name));
      continue;
    }
    if (Find(name)) continue;
    GXPtr<IGXValList> stored, kept;
    if (LoadEventList(m_events.get(), name, m_parts.log.get(), m_parts.msgDB.get(), stored.put()) != GX_OK ||
        ValidateEvent(name, stored.get(), m_parts.log.get(), m_parts.msgDB.get(), kept.put()) != GX_OK)
      continue;
    EventRef el = NewEvent(name, kept);
    if (!el) continue;
    try {
      std::unique_lock<std::shared_mutex> hold(m_tableLock);
      m_table.emplace(el->name, el);
    } catch (const std::bad_alloc&) {
      continue;
    }
    if (el->enable == 1 && el->hasTime) Arm(el);
  }
}

}  // namespace gx::ae1
