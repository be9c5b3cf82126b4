// GXReqMgr: construction, services, requests and the request table.
#include "req_mgr.h"

#include <cstring>
#include <new>

#include "gx/iids.h"
#include "gx/object.h"
#include "req_mgr_admin.h"
#include "req_module.h"
#include "request_admin.h"
#include "wait_queue.h"

GXReqMgr::GXReqMgr(GXReqModule* module, const char* name, IGXReqMgrCB* callback)
    : m_module(GXPtr<GXReqModule>::Share(module)),
      m_name(name ? name : ""),
      m_callback(GXPtr<IGXReqMgrCB>::Share(callback)),
      m_settingsTable(GXMakeReqSettings(name, m_settings)),
      m_admin("Request Manager Basic", "request manager service", static_cast<IGXRequestMgr*>(this), this,
              GXReqMgrCommands(), &m_settingsTable) {
  GXPtr<IGXContext> context = Context();
  m_settingsTable.Load(context.get());
  if (m_admin) {
    m_admin->SetOwnerCount(&m_ref);
    m_admin->AddRel(IID_IGXModuleThreadClient, IID_IGXModuleThread, 0, "for request handler threads");
    m_admin->AddRel(IID_IGXEventLogClient, IID_IGXEventLog, 0, "for error logging");
    m_admin->AddRel(IID_IGXQueueClient, IID_IGXQueue, 0, "for request queueing");
  }
}

GXReqMgr::~GXReqMgr() {
  m_ec.Detach();
  m_tc.Detach();
  m_qc.Detach();
  if (m_ownQueue) m_ownQueue->DetachManager();
  for (const GXPtr<GXWaitQueue>& queue : m_formerQueues) queue->DetachManager();
}

HRESULT GXReqMgr::QueryInterface(const GUID& iid, void** out) {
  // The faces asked for on every request first.
  return GXQueryTable(iid, out,
                      {{&IID_IGXRequestRunHere, &m_runHere},
                       {&IID_IGXRequestMgr, this},
                       {&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXModuleThreadClient, &m_tc},
                       {&IID_IGXEventLogClient, &m_ec},
                       {&IID_IGXQueueClient, &m_qc},
                       {&IID_IGXAdmin, m_admin.get()}});
}

unsigned long GXReqMgr::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXReqMgr::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

GXPtr<IGXContext> GXReqMgr::Context() const { return m_module ? m_module->Context() : GXPtr<IGXContext>(); }
IGXMsgDB* GXReqMgr::MsgDB() const { return m_module ? m_module->MsgDB() : nullptr; }

// --- Services --------------------------------------------------------------

HRESULT GXReqMgr::SetEventLog(IGXObject* log) { return m_eventLog.Set(log); }
HRESULT GXReqMgr::GetEventLog(IGXObject** out) { return m_eventLog.GetObject(out); }
HRESULT GXReqMgr::SetQueue(IGXObject* queue) {
  HRESULT hr = m_queue.Set(queue);
  NoteQueueInUse();
  return hr;
}

void GXReqMgr::NoteQueueInUse() {
  GXMutexGuard hold(m_serviceMutex);
  GXPtr<IGXQueue> queue = m_queue.Get();
  const bool own = m_ownQueue && queue.get() == static_cast<IGXQueue*>(m_ownQueue.get());
  m_ownQueueInUse.store(own ? m_ownQueue.get() : nullptr);
}
HRESULT GXReqMgr::GetQueue(IGXObject** out) { return m_queue.GetObject(out); }
HRESULT GXReqMgr::GetThreadMod(IGXObject** out) { return m_threadMod.GetObject(out); }

HRESULT GXReqMgr::SetThreadMod(IGXObject* threads) {
  HRESULT hr = m_threadMod.Set(threads);
  if (hr != GX_OK) return hr;
  // The first thread service also makes the wait queue.
  GXMutexGuard hold(m_serviceMutex);
  GXPtr<IGXModuleThread> service = m_threadMod.Get();
  if (!service || m_queue.Get()) return GX_OK;
  // The manager stays without a queue when memory runs out; SetState(3) reports it.
  try {
    if (m_ownQueue) m_formerQueues.push_back(m_ownQueue);
  } catch (const std::bad_alloc&) {
    return GX_OK;
  }
  GXWaitQueue* queue = new (std::nothrow) GXWaitQueue(service.get(), this);
  if (!queue) return GX_OK;
  m_ownQueue = GXPtr<GXWaitQueue>::Adopt(queue);
  m_queue.Set(queue);
  NoteQueueInUse();
  return GX_OK;
}

// --- Requests --------------------------------------------------------------

HRESULT GXReqMgr::NewRequest(const GUID& classId, unsigned long a, unsigned long b, IGXObject* step,
                             IGXObject* dataIn, IGXObject* dataOut, IGXObject* extra, unsigned long,
                             unsigned long, IGXRequestAdmin** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  if (a || b) return GXE_NONZERO_ARG;
  if (ShuttingDown()) return GXE_REQ_SHUTDOWN;
  const uint64_t number = m_nextId.fetch_add(1);
  const tagGXRequestID id{static_cast<uint32_t>(number), static_cast<uint32_t>(number >> 32)};
  GXRequestAdmin* request = new (std::nothrow) GXRequestAdmin(this, classId, id, step, dataIn, dataOut, extra);
  if (!request) return GXE_OUTOFMEMORY;
  if (!TableRequestAdd(&id, request)) {
    request->Release();
    return GXE_OUTOFMEMORY;
  }
  *out = request;
  return GX_OK;
}

HRESULT GXReqMgr::GetRequest(IGXObject*, tagGXRequestID* id, IGXRequestAdmin** out) {
  if (!out || !id) {
    if (out) *out = nullptr;
    return GXE_POINTER;
  }
  *out = m_table.Find(*id).detach();
  return *out ? GX_OK : GXE_REQ_NOTFOUND;
}

bool GXReqMgr::TableRequestAdd(const tagGXRequestID* id, GXRequestAdmin* request) {
  return id && request && m_table.Add(*id, request);
}

bool GXReqMgr::TableRequestDel(const tagGXRequestID* id, const GXRequestAdmin* request) {
  return id && m_table.Remove(*id, request);
}

void GXReqMgr::OnRequestCreated() { m_counters.createdAlive.fetch_add(GXReqMgrCounters::kOneCreated | 1); }

void GXReqMgr::OnRequestKilled(const tagGXRequestID& id, const GXRequestAdmin* request,
                               uint64_t elapsedNs, bool wasSuspended) {
  m_counters.createdAlive.fetch_sub(1);  // alive: never 0 here, each kill follows its creation
  if (wasSuspended) m_counters.suspended.fetch_sub(1);
  if (const uint64_t ms = elapsedNs / 1000000) m_counters.totalRequestMs.fetch_add(ms);
  TableRequestDel(&id, request);
}

void GXReqMgr::TrackStateChange(unsigned long next, unsigned long previous) {
  if (next == GXREQ_STATE_SUSPENDED) m_counters.suspended.fetch_add(1);
  if (previous == GXREQ_STATE_SUSPENDED) m_counters.suspended.fetch_sub(1);
}

// --- Start -----------------------------------------------------------------

HRESULT GXReqMgr::Startup() {
  if (ShuttingDown()) return GXE_REQ_SHUTDOWN;
  HRESULT hr = GX_OK;
  const int32_t wanted = m_settings.threadMin.load();
  int32_t added = 0;
  for (; added < wanted; ++added) {
    hr = ThreadAdd();
    if (hr != GX_OK) break;
  }
  if (added < wanted) Log(GXMSG_REQ_STARTUP_FEW, GX_SEV_INFO);
  m_started.store(true);
  return hr;
}
