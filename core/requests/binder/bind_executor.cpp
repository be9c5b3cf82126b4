#include "bind_executor.h"

#include <new>

#include "gx/connmgr.h"
#include "gx/request_step.h"

namespace gx::bindu {

class GXFailStep final : public IGXRequestStep {
 public:
  explicit GXFailStep(HRESULT error) : m_error(error) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestStep, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT ExecStep(IGXRequest*) override { return m_error; }
  HRESULT NextStep(IGXRequest*, IGXRequestStep** next) override {
    *next = nullptr;
    return GX_OK;
  }
  HRESULT NextStepInit(IGXRequestStep*) override { return GX_OK; }

 private:
  ~GXFailStep() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  HRESULT m_error;
};

GXPtr<IGXObject> MakeFailStep(HRESULT error) {
  return GXPtr<IGXObject>::Adopt(new (std::nothrow) GXFailStep(error ? error : GXE_NOTAVAILABLE));
}

namespace {

// The local request ends failed with `error` recorded: it is given the
// failing step and queued, so its own handler thread ends it.
// An error the peer already recorded in the output stays.
void FailLocal(IGXRequestAdmin* local, HRESULT error, const char* text) {
  GXPtr<IGXRequest> face;
  if (local->QueryInterface(IID_IGXRequest, face.put_void()) == GX_OK && face) {
    HRESULT recorded = GX_OK;
    if (GXReqGetError(face.get(), &recorded, nullptr) == GX_OK && recorded != GX_OK)
      error = recorded;
    else
      GXReqError(face.get(), error, text);
    if (GXPtr<IGXObject> step = MakeFailStep(error)) face->SetStep(step.get());
  }
  if (local->SetState(GXREQ_STATE_QUEUED) != GX_OK) local->SetState(GXREQ_STATE_IDLE);
}

constexpr HRESULT kPeerFailed = GXE_NOTAVAILABLE;

}  // namespace

GXBindU_Exec::GXBindU_Exec(const GUID& classId, unsigned long flags, IGXRequestMgr* manager, GXBinderU* binder,
                           long type, uint16_t port, uint32_t host, size_t index)
    : m_classId(classId),
      m_flags(flags),
      m_manager(GXPtr<IGXRequestMgr>::Share(manager)),
      m_binder(GXPtr<GXBinderU>::Share(binder)),
      m_type(type),
      m_port(port),
      m_host(host),
      m_index(index) {
  m_binder->ExecutorMade();
}

GXBindU_Exec::~GXBindU_Exec() {
  GiveBackBind();
  m_classId = IID_INULL;
  m_binder->ExecutorGone();
}

void GXBindU_Exec::GiveBackBind() {
  if (!m_bindGivenBack.exchange(true)) m_binder->DecrPeerLoad(m_type, m_index);
}

HRESULT GXBindU_Exec::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXExec, this}});
}

HRESULT GXBindU_Exec::Notifier::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
}

HRESULT GXBindU_Exec::Execute(unsigned long, IGXObject* input, IGXObject* output, IGXObject* extra, unsigned long,
                              unsigned long, unsigned long, IGXObject* context, IGXObject* request) {
  HRESULT hr;
  if (!input || !output)
    hr = GXE_BINDU_NODATA;
  else if (!context)
    hr = GXE_BINDU_NOCONTEXT;
  else if (!request)
    hr = GXE_BINDU_NOREQUEST;
  else if (!m_manager)
    hr = GXE_BINDU_NOREQMGR;
  else
    hr = Run(input, output, extra, request);
  GiveBackBind();
  return hr;
}

HRESULT GXBindU_Exec::Run(IGXObject* input, IGXObject* output, IGXObject* extra, IGXObject* request) {
  GXPtr<IGXRequestAdmin> local;
  if (HRESULT hr = request->QueryInterface(IID_IGXRequestAdmin, local.put_void()); hr != GX_OK) return hr;
  GXPtr<IGXRequestAdmin> peer;
  HRESULT hr = m_manager->NewRequest(m_classId, 0, 0, nullptr, input, output, extra, 0, 0, peer.put());
  if (hr == GX_OK && !peer) hr = GXE_BINDU_NOREQMGR;
  if (hr != GX_OK) return hr;
  GXPtr<IGXNotifySource> source = peer.as<IGXNotifySource>(IID_IGXNotifySource);
  unsigned long id = 0;
  hr = source ? source->AddNotify(&m_notifier, 0, 0, reinterpret_cast<unsigned long>(local.get()), &id)
              : GXE_NOINTERFACE;
  // An engine that cannot be reached is marked down before the local
  // request ends: its client's next request goes elsewhere until it proves
  // its key again.
  bool dropped = false;
  auto dropUnreachable = [&] {
    if (dropped || ((hr >> 16) & 0x7FF) != GX_FAC_CONN) return;
    dropped = true;
    m_binder->MarkDown(m_type, m_port, m_host, hr);
  };
  if (hr == GX_OK) {
    local->AddRef();  // given back when the peer request ends
    hr = local->SetState(GXREQ_STATE_SUSPENDED);
    if (hr == GX_OK) {
      hr = peer->SetState(GXREQ_STATE_QUEUED);
      if (hr != GX_OK) {
        // The local request was already given away: it must not stay suspended.
        source->DelNotify(id);
        dropUnreachable();
        FailLocal(local.get(), hr, "the request could not be sent to the chosen engine");
        local->Release();
      }
    } else {
      source->DelNotify(id);
      local->Release();
    }
  }
  if (hr != GX_OK) {
    peer->Kill(0);
    dropUnreachable();
  }
  return hr;
}

HRESULT GXBindU_Exec::Notifier::OnNotify(IGXObject* source, unsigned long kind, unsigned long, unsigned long,
                                         unsigned long cookie) {
  if (!source || !cookie || (kind & GXREQ_NOTIFY_MASK) != GXREQ_NOTIFY) return GX_OK;
  unsigned long how = kind & 0xFFFF;
  if (how != GXREQ_END_FAILED && how != GXREQ_END_DONE) return GX_OK;
  auto* local = reinterpret_cast<IGXRequestAdmin*>(cookie);
  GXPtr<IGXRequestAdmin> peer;
  source->QueryInterface(IID_IGXRequestAdmin, peer.put_void());
  if (how == GXREQ_END_DONE) {
    local->SetState(GXREQ_STATE_QUEUED);
  } else {
    // Its connection broke (the engine stopped while running it): the engine
    // is marked down like one that cannot be reached, so the next request
    // does not meet it again before it proves its key again.
    GXPtr<IGXRequest> face;
    HRESULT peerError = GX_OK;
    if (source->QueryInterface(IID_IGXRequest, face.put_void()) == GX_OK && face &&
        GXReqGetError(face.get(), &peerError, nullptr) == GX_OK && peerError == GXE_CONN_CLOSED)
      m_owner->m_binder->MarkDown(m_owner->m_type, m_owner->m_port, m_owner->m_host, peerError);
    FailLocal(local, kPeerFailed, "the request failed on the engine that ran it");
  }
  local->Release();  // the reference Execute added
  if (peer) peer->Kill(0);
  return GX_OK;
}

}  // namespace gx::bindu
