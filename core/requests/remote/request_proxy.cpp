#include "request_proxy.h"

#include "gx/connmgr.h"
#include "gx/object.h"
#include "proxy_mgr.h"
#include "remote_messages.h"
#include "reqp_module.h"

namespace gx::reqp {

// --- faces -------------------------------------------------------------------

HRESULT GXRequestP::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  return m_owner ? m_owner->QueryInterface(iid, out) : GXE_CF_FAIL;
}
unsigned long GXRequestP::AddRef() { return m_owner->AddRef(); }
unsigned long GXRequestP::Release() { return m_owner->Release(); }
HRESULT GXRequestP::GetThread(IGXObject** out) { return m_owner->GetThread(out); }
HRESULT GXRequestP::GetManager(IGXObject** out) { return m_owner->GetManager(out); }
HRESULT GXRequestP::GetCLSID(GUID* out) {
  if (out) *out = IID_INULL;
  return m_owner->GetCLSID(out);
}
HRESULT GXRequestP::SetCLSID(const GUID& classId) { return m_owner->SetCLSID(classId); }
HRESULT GXRequestP::GetStep(IGXObject** out) { return m_owner->GetStep(out); }
HRESULT GXRequestP::SetStep(IGXObject* step) { return m_owner->SetStep(step); }
HRESULT GXRequestP::GetDataOut(IGXObject** out) { return m_owner->GetDataOut(out); }
HRESULT GXRequestP::SetDataOut(IGXObject* data) { return m_owner->SetDataOut(data); }
HRESULT GXRequestP::GetDataIn(IGXObject** out) { return m_owner->GetDataIn(out); }
HRESULT GXRequestP::SetDataIn(IGXObject* data) { return m_owner->SetDataIn(data); }

HRESULT GXRequestPNotifySRC::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  return m_owner->QueryInterface(iid, out);
}
unsigned long GXRequestPNotifySRC::AddRef() { return m_owner->AddRef(); }
unsigned long GXRequestPNotifySRC::Release() { return m_owner->Release(); }
HRESULT GXRequestPNotifySRC::AddNotify(IGXNotify* client, unsigned long a, unsigned long b, unsigned long value,
                                       unsigned long* cookie) {
  return m_owner->AddNotify(client, a, b, value, cookie);
}
HRESULT GXRequestPNotifySRC::DelNotify(unsigned long cookie) { return m_owner->DelNotify(cookie); }

HRESULT GXRequestPWait::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  return m_owner->QueryInterface(iid, out);
}
unsigned long GXRequestPWait::AddRef() { return m_owner->AddRef(); }
unsigned long GXRequestPWait::Release() { return m_owner->Release(); }
HRESULT GXRequestPWait::SendAndWait(unsigned long* status) { return m_owner->SendAndWait(status); }
HRESULT GXRequestPWait::LostBy(HRESULT* why) {
  if (!why) return GXE_CF_POINTER;
  *why = m_owner->LostBy();
  return GX_OK;
}

// --- the proxy -----------------------------------------------------------------

GXRequestPAdmin::GXRequestPAdmin(GXReqPMgr* manager, const GUID& classId, const tagGXRequestID& id,
                                 IGXObject* step, IGXObject* dataIn, IGXObject* dataOut, IGXObject* extra)
    : m_classId(classId),
      m_id(id),
      m_manager(GXPtr<GXReqPMgr>::Share(manager)),
      m_timer(manager && manager->Module() ? manager->Module()->Timer() : nullptr),
      m_step(GXPtr<IGXObject>::Share(step)),
      m_dataIn(GXPtr<IGXObject>::Share(dataIn)),
      m_dataOut(GXPtr<IGXObject>::Share(dataOut)),
      m_extra(GXPtr<IGXObject>::Share(extra)) {}

GXRequestPAdmin::~GXRequestPAdmin() {
  if (GXPtr<GXReqPMgr> manager = TakeManager()) manager->Forget(m_id);
  m_clients.Clear();
}

HRESULT GXRequestPAdmin::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, static_cast<IGXRequestAdmin*>(this)},
                       {&IID_IGXObject, static_cast<IGXRequestAdmin*>(this)},
                       {&IID_IGXRequestAdmin, static_cast<IGXRequestAdmin*>(this)},
                       {&IID_IGXRequest, &m_face},
                       {&IID_IGXNotifySource, &m_source},
                       {&IID_IGXRequestWait, &m_wait}},
                      GX_CFDLL_CODES);
}

HRESULT GXRequestPAdmin::GetID(tagGXRequestID* out) {
  if (!out) return GXE_CF_POINTER;
  *out = m_id;
  return GX_OK;
}

HRESULT GXRequestPAdmin::GetState(unsigned long* out) {
  if (!out) return GXE_CF_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  *out = m_state;
  return GX_OK;
}

HRESULT GXRequestPAdmin::SetState(unsigned long state) {
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (state == m_state) return GX_OK;
    if (state != GXREQ_STATE_QUEUED || m_state != GXREQ_STATE_NEW || !m_manager) return GXE_CF_FAIL;
  }
  return SendToRemote();
}

GXPtr<GXReqPMgr> GXRequestPAdmin::TakeManager() {
  std::lock_guard<std::mutex> hold(m_mutex);
  return std::move(m_manager);
}

HRESULT GXRequestPAdmin::Kill(unsigned long) {
  GXPtr<GXReqPMgr> manager;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_state = GXREQ_STATE_IDLE;
    m_ended.store(true, std::memory_order_release);
    manager = std::move(m_manager);
  }
  Disarm();
  if (manager) manager->Forget(m_id);  // may drop the table's reference to this proxy
  return GX_OK;
}

bool GXRequestPAdmin::Ended() const { return m_ended.load(std::memory_order_acquire); }

HRESULT GXRequestPAdmin::LostBy() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_lostBy;
}

void GXRequestPAdmin::End(unsigned long status, IGXBuffer* reply) { Finish(status, reply, GX_OK); }

void GXRequestPAdmin::EndBroken() { Finish(kStatusFailed, nullptr, GXE_CONN_CLOSED); }

void GXRequestPAdmin::EndOverdue() { Finish(kStatusFailed, nullptr, GXE_CONN_TIMEOUT); }

void GXRequestPAdmin::Finish(unsigned long status, IGXBuffer* reply, HRESULT error) {
  GXPtr<IGXObject> output;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_state == GXREQ_STATE_IDLE) return;
    m_state = GXREQ_STATE_IDLE;
    m_ended.store(true, std::memory_order_release);
    m_endStatus = status;
    m_lostBy = error;
    output = m_dataOut;
  }
  GXPtr<IGXRequestAdmin> self = GXPtr<IGXRequestAdmin>::Share(this);  // a client, or the timer, may release us
  Disarm();
  if (reply) {
    uint32_t ignored;
    ReadReply(reply, &ignored, output.as<IGXValList>(IID_IGXValList).get());
  }
  GXPtr<IGXRequest> face;
  if (error != GX_OK && QueryInterface(IID_IGXRequest, face.put_void()) == GX_OK && face) {
    HRESULT recorded = GX_OK;
    if (GXReqGetError(face.get(), &recorded, nullptr) != GX_OK || recorded == GX_OK)
      GXReqError(face.get(), error,
                 error == GXE_CONN_TIMEOUT ? "the engine that runs the request did not answer within REQP\\ReplyTimeoutSeconds"
                                           : "the connection to the engine that ran the request broke");
  }
  NotifyClients(status, 0, 0);
}

HRESULT GXRequestPAdmin::GetThread(IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  *out = GXPtr<IGXThread>(m_thread).detach();
  return GX_OK;
}

HRESULT GXRequestPAdmin::SetThread(IGXObject* thread) {
  GXPtr<IGXThread> view;
  if (thread) {
    if (HRESULT hr = thread->QueryInterface(IID_IGXThread, view.put_void()); hr != GX_OK) return hr;
  }
  std::lock_guard<std::mutex> hold(m_mutex);
  std::swap(m_thread, view);
  return GX_OK;
}

HRESULT GXRequestPAdmin::GetManager(IGXObject** out) {
  if (!out) return GXE_CF_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  *out = m_manager ? static_cast<IGXRequestMgr*>(GXPtr<GXReqPMgr>(m_manager).detach()) : nullptr;
  return GX_OK;
}

HRESULT GXRequestPAdmin::GetCLSID(GUID* out) {
  if (!out) return GXE_CF_POINTER;
  std::lock_guard<std::mutex> hold(m_mutex);
  *out = m_classId;
  return GX_OK;
}

HRESULT GXRequestPAdmin::SetCLSID(const GUID& classId) {
  std::lock_guard<std::mutex> hold(m_mutex);
  m_classId = classId;
  return GX_OK;
}

namespace {

HRESULT GetField(std::mutex& mutex, const GXPtr<IGXObject>& field, IGXObject** out) {
  if (!out) return GXE_CF_FAIL;
  std::lock_guard<std::mutex> hold(mutex);
  *out = GXPtr<IGXObject>(field).detach();
  return GX_OK;
}

HRESULT SetField(std::mutex& mutex, GXPtr<IGXObject>& field, IGXObject* object) {
  GXPtr<IGXObject> value = GXPtr<IGXObject>::Share(object);
  std::lock_guard<std::mutex> hold(mutex);
  std::swap(field, value);  // the old one goes after the mutex
  return GX_OK;
}

}  // namespace

HRESULT GXRequestPAdmin::GetStep(IGXObject** out) { return GetField(m_mutex, m_step, out); }
HRESULT GXRequestPAdmin::SetStep(IGXObject* step) { return SetField(m_mutex, m_step, step); }
HRESULT GXRequestPAdmin::GetDataOut(IGXObject** out) { return GetField(m_mutex, m_dataOut, out); }
HRESULT GXRequestPAdmin::SetDataOut(IGXObject* data) { return SetField(m_mutex, m_dataOut, data); }
HRESULT GXRequestPAdmin::GetDataIn(IGXObject** out) { return GetField(m_mutex, m_dataIn, out); }
HRESULT GXRequestPAdmin::SetDataIn(IGXObject* data) { return SetField(m_mutex, m_dataIn, data); }

HRESULT GXRequestPAdmin::AddNotify(IGXNotify* client, unsigned long a, unsigned long b, unsigned long value,
                                   unsigned long* cookie) {
  if (cookie) *cookie = 0;
  if (a != 0 || b != 0) return GXE_CF_FAIL;
  if (!client) return GXE_CF_POINTER;
  return m_clients.Add(client, value, cookie) == GX_OK ? GX_OK : GXE_CF_FAIL;
}

HRESULT GXRequestPAdmin::DelNotify(unsigned long cookie) {
  m_clients.Remove(cookie);
  return GX_OK;
}

HRESULT GXRequestPAdmin::NotifyClients(unsigned long kind, unsigned long a, unsigned long b) {
  m_clients.Notify(static_cast<IGXRequestAdmin*>(this), kind | GXREQ_NOTIFY, a, b);
  return GX_OK;
}

}  // namespace gx::reqp
