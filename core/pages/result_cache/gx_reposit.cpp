// GXReposit: construction, interfaces, services and the refresh timer.
#include "gx_reposit.h"

#include <vector>

#include "gx/iids.h"
#include "gx/object.h"
#include "reposit_module.h"
#include "reposit_timer_callback.h"

GXReposit::GXReposit(GXRepositModule* module, std::shared_ptr<GXClock> clock)
    : m_module(GXPtr<GXRepositModule>::Share(module)),
      m_clock(clock ? std::move(clock) : GXSteadyClock()),
      m_admin(this) {}

// The timer goes first, as its refreshes work on this cache, and then the two clients are
// detached. Only after that is the table emptied.
GXReposit::~GXReposit() {
  StopTimer();
  m_elc.Detach();
  m_emc.Detach();
  std::vector<GXRepositEl*> entries;
  {
    std::unique_lock hold(m_tableLock);
    // The entries are gathered before one is removed, so the walk does not have to go on from an
    // entry that has left the table.
    m_entries.resetPosition();
    while (GXHashEl* entry = m_entries.getNextElement()) entries.push_back(static_cast<GXRepositEl*>(entry));
    for (GXRepositEl* entry : entries) m_entries.remove(entry->getKey());
  }
  // Gives up the table's one reference per entry, after the lock is left. An entry that a caller
  // still holds lives on until that caller releases it.
  for (GXRepositEl* entry : entries) entry->Release();
}

HRESULT GXReposit::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXReposit, this},
                       {&IID_IGXEventLogClient, &m_elc},
                       {&IID_IGXEventMgrClient, &m_emc},
                       {&IID_IGXAdmin, m_admin.get()}});
}

unsigned long GXReposit::Release() {
  // The count is kept in a local because m_ref is gone once the object has deleted itself.
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXReposit::GetEventMgr(IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  return m_eventMgr.GetObject(out);
}

// Built anew at each call, so it carries the event log set at that moment. Without a module the
// message database stays empty.
RepositLog GXReposit::Log() const {
  GXPtr<IGXMsgDB> messages = m_module ? GXPtr<IGXMsgDB>::Share(m_module->MsgDB()) : GXPtr<IGXMsgDB>();
  return RepositLog(m_eventLog.Get(), std::move(messages));
}

HRESULT GXReposit::Initialize() {
  GXPtr<IGXEventMgr> manager = m_eventMgr.Get();
  if (!manager) return GX_OK;
  {
    // This check only saves making a timer that is not needed. The lock is left before
    // CreateTimer, so two calls can both get past it, and the check after the creation decides
    // whose timer stays.
    GXMutexGuard hold(m_serviceMutex);
    if (m_timer) return GX_OK;
  }
  auto callback = GXPtr<GXRepositETC>::Adopt(new GXRepositETC(this));
  GXPtr<IGXEvent> timer;
  HRESULT hr = manager->CreateTimer(GX_TIMER_PERIODIC, GX_REPOSIT_REFRESH_SECONDS, callback.get(), timer.put());
  if (hr != GX_OK) return hr;
  {
    GXMutexGuard hold(m_serviceMutex);
    if (!m_timer) m_timer = std::move(timer);
  }
  // A timer made by a second, concurrent Initialize is not needed.
  if (auto extra = timer.as<IGXEventTimer>(IID_IGXEventTimer)) extra->Cancel();
  return GX_OK;
}

// Cancel, not only Release: Release lets a refresh that is running finish,
// and that refresh would be working on this cache while it is destroyed.
void GXReposit::StopTimer() {
  GXPtr<IGXEvent> timer;
  {
    GXMutexGuard hold(m_serviceMutex);
    // Moved out under the lock and cancelled after it, so Cancel runs without the service lock and
    // a later call finds no timer.
    timer = std::move(m_timer);
  }
  if (auto handle = timer.as<IGXEventTimer>(IID_IGXEventTimer)) handle->Cancel();
}

void GXReposit::SetFlushSender(std::shared_ptr<GXRepositFlushSender> sender) {
  GXMutexGuard hold(m_serviceMutex);
  m_flushSender = std::move(sender);
}

HRESULT GXReposit::GlobalCacheFlush(unsigned long command, const GUID* classId, IGXValList* inputs) {
  if (!classId || (command == GX_REPOSIT_CMD_REMOVE_RESULT && !inputs)) return GXE_POINTER;
  if (GXRepositReceivedPurge::Active()) return GX_OK;  // came from another server: not passed on again
  std::shared_ptr<GXRepositFlushSender> sender;
  {
    GXMutexGuard hold(m_serviceMutex);
    // The shared copy keeps the sender alive through Send, even if SetFlushSender replaces it
    // meanwhile.
    sender = m_flushSender;
  }
  return sender ? sender->Send(command, *classId, inputs) : GX_OK;
}

GXPtr<GXRepositEl> GXReposit::FindEntry(const GUID& classId) const {
  std::shared_lock hold(m_tableLock);
  // The reference is counted while the shared lock is still held, so the entry cannot leave the
  // table and be released between the lookup and the count.
  return GXPtr<GXRepositEl>::Share(static_cast<GXRepositEl*>(m_entries.lookup(classId)));
}
