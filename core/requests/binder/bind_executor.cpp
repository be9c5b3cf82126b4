#include "bind_executor.h"

#include <new>
#include <string>

#include "gx/connmgr.h"
#include "gx/reqremote.h"
#include "gx/reqstep.h"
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

// The failure the local request ends with: the error its output records
// (the peer's own, which its final reply brought), else the AppLogic's
// result there ("GX_execres"), else `error` with `text`, recorded now. The
// local request is given the failing step and queued, so its own handler
// thread ends it. Returns the failure.
HRESULT FailLocal(IGXRequestAdmin* local, HRESULT error, const char* text) {
  GXPtr<IGXRequest> face;
  if (local->QueryInterface(IID_IGXRequest, face.put_void()) == GX_OK && face) {
    HRESULT recorded = GX_OK;
    int32_t result = 0;
    GXPtr<IGXObject> out;
    face->GetDataOut(out.put());
    if (GXReqGetError(face.get(), &recorded, nullptr) == GX_OK && recorded != GX_OK)
      error = recorded;
    else if (GXGetValListInt(out.as<IGXValList>(IID_IGXValList).get(), GXREQ_VALUE_EXECRES, &result) == GX_OK &&
             result != 0)
      error = static_cast<HRESULT>(result);
    else
      GXReqError(face.get(), error, text);
    if (GXPtr<IGXObject> step = MakeFailStep(error)) face->SetStep(step.get());
  }
  if (local->SetState(GXREQ_STATE_QUEUED) != GX_OK) local->SetState(GXREQ_STATE_IDLE);
  return error;
}

bool ConnectionFailure(HRESULT error) { return error != GX_OK && ((error >> 16) & 0x7FF) == GX_FAC_CONN; }

// Runs the request's class here, through the engine's own binder, as the
// bind and execute steps would have; then the request goes on with the step
// that followed them.
class GXRunHereStep final : public IGXRequestStep {
 public:
  GXRunHereStep(IGXBinder* binder, const GUID& classId, unsigned long flags, IGXObject* context,
                IGXObject* after)
      : m_binder(GXPtr<IGXBinder>::Share(binder)),
        m_classId(classId),
        m_flags(flags),
        m_context(GXPtr<IGXObject>::Share(context)),
        m_after(GXPtr<IGXObject>::Share(after).as<IGXRequestStep>(IID_IGXRequestStep)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestStep, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT ExecStep(IGXRequest* request) override {
    GXPtr<IGXObject> input, output;
    request->GetDataIn(input.put());
    request->GetDataOut(output.put());
    GXPtr<IGXObject> made;
    HRESULT hr = m_binder->Bind(m_classId, m_flags, 0, nullptr, made.put());
    GXPtr<IGXExec> executor = made.as<IGXExec>(IID_IGXExec);
    if (hr == GX_OK && !executor) hr = GXE_NOTAVAILABLE;
    if (hr != GX_OK) {
      GXReqError(request, hr, "the engine chosen for the request could not be reached, and this engine cannot run it");
      return hr;
    }
    GXPtr<IGXContext> context = m_context.as<IGXContext>(IID_IGXContext);
    hr = executor->Execute(0, input.get(), output.get(), nullptr, 0, 0, 0, context.get(), request);
    if (hr != GX_OK)
      if (GXPtr<IGXValList> list = output.as<IGXValList>(IID_IGXValList)) {
        GXVALUE value{};
        value.codeVal = hr;
        GXSetValList(list.get(), GXREQ_VALUE_EXECRES, GXVT_ERROR, value);
      }
    return hr;
  }
  HRESULT NextStep(IGXRequest*, IGXRequestStep** next) override {
    *next = GXPtr<IGXRequestStep>(m_after).detach();
    return GX_OK;
  }
  HRESULT NextStepInit(IGXRequestStep*) override { return GX_OK; }

 private:
  ~GXRunHereStep() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<IGXBinder> m_binder;
  GUID m_classId;
  unsigned long m_flags;
  GXPtr<IGXObject> m_context;
  GXPtr<IGXRequestStep> m_after;
};

// The local request runs here, with the step it would have gone on with
// after the peer's; false when it cannot.
bool RunHere(IGXRequestAdmin* local, IGXBinder* next, const GUID& classId, unsigned long flags,
             IGXObject* context) {
  GXPtr<IGXRequest> face;
  if (!next || local->QueryInterface(IID_IGXRequest, face.put_void()) != GX_OK || !face) return false;
  GXPtr<IGXObject> after;
  face->GetStep(after.put());
  auto step = GXPtr<IGXObject>::Adopt(
      static_cast<IGXRequestStep*>(new (std::nothrow) GXRunHereStep(next, classId, flags, context, after.get())));
  if (!step || face->SetStep(step.get()) != GX_OK) return false;
  if (local->SetState(GXREQ_STATE_QUEUED) != GX_OK) local->SetState(GXREQ_STATE_IDLE);
  return true;
}

}  // namespace

HRESULT GXBindU_Exec::NotSent(IGXRequestAdmin* local, HRESULT error) {
  if (ConnectionFailure(error)) {
    m_binder->MarkDown(m_type, m_port, m_host, error);
    GXPtr<IGXBinder> next = m_binder->NextBinder();
    if (RunHere(local, next.get(), m_classId, m_flags, m_context.get())) {
      m_binder->CountRunHere();
      return GX_OK;
    }
  }
  return FailLocal(local, error, "the request could not be sent to the chosen engine");
}

void GXBindU_Exec::PeerFailed(IGXRequestAdmin* local, IGXObject* peer) {
  HRESULT lost = GX_OK;
  GXPtr<IGXRequestWait> wait = GXPtr<IGXObject>::Share(peer).as<IGXRequestWait>(IID_IGXRequestWait);
  if (!wait || wait->LostBy(&lost) != GX_OK) lost = GX_OK;
  // A peer that stopped, crashed or froze while it ran the request is left
  // out, so the next request does not meet it again before it proves its
  // key again. The request itself may have run there: it is not run again.
  if (lost != GX_OK) m_binder->MarkDown(m_type, m_port, m_host, lost);
  const HRESULT failure = FailLocal(local, lost != GX_OK ? lost : GXE_NOTAVAILABLE,
                                    lost != GX_OK ? "the engine that ran the request was lost before it answered"
                                                  : "the request failed on the engine that ran it");
  std::string text;
  GXPtr<IGXRequest> face;
  HRESULT recorded = GX_OK;
  if (local->QueryInterface(IID_IGXRequest, face.put_void()) != GX_OK || !face ||
      GXReqGetError(face.get(), &recorded, &text) != GX_OK || recorded != failure)
    text = "the AppLogic failed";
  m_binder->LogPeerFailure(m_classId, m_host, m_port, failure, text);
}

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
  else {
    m_context = GXPtr<IGXObject>::Share(context);
    hr = Run(input, output, extra, request);
  }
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
  if (hr == GX_OK) {
    local->AddRef();  // given back when the local request is settled
    hr = local->SetState(GXREQ_STATE_SUSPENDED);
    if (hr == GX_OK) {
      hr = peer->SetState(GXREQ_STATE_QUEUED);
      if (hr != GX_OK) {
        // The local request was already given away: it must not stay
        // suspended. A connection that broke under the send may have ended
        // the peer's request, and settled the local one, already.
        source->DelNotify(id);
        peer->Kill(0);
        if (Settle()) {
          hr = NotSent(local.get(), hr);
          local->Release();
        }
        return hr;  // the local request goes on, or ends, from its new step
      }
    } else {
      source->DelNotify(id);
      local->Release();
    }
  }
  if (hr != GX_OK) {
    peer->Kill(0);
    if (ConnectionFailure(hr)) m_binder->MarkDown(m_type, m_port, m_host, hr);
  }
  return hr;
}

HRESULT GXBindU_Exec::Notifier::OnNotify(IGXObject* source, unsigned long kind, unsigned long, unsigned long,
                                         unsigned long cookie) {
  if (!source || !cookie || (kind & GXREQ_NOTIFY_MASK) != GXREQ_NOTIFY) return GX_OK;
  unsigned long how = kind & 0xFFFF;
  if (how != GXREQ_END_FAILED && how != GXREQ_END_DONE) return GX_OK;
  if (!m_owner->Settle()) return GX_OK;
  auto* local = reinterpret_cast<IGXRequestAdmin*>(cookie);
  GXPtr<IGXRequestAdmin> peer;
  source->QueryInterface(IID_IGXRequestAdmin, peer.put_void());
  if (how == GXREQ_END_DONE)
    local->SetState(GXREQ_STATE_QUEUED);
  else
    m_owner->PeerFailed(local, source);
  local->Release();  // the reference Execute added
  if (peer) peer->Kill(0);
  return GX_OK;
}

}  // namespace gx::bindu
