// GXReqStepModule: Init, Uninit and the services it keeps for its steps.
#include "req_step_module.h"

#include "gx/context_functions.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "step_lists.h"

namespace {
constexpr char kMsgDBName[] = "gxreqstep";
constexpr char kEventLogName[] = "IID_IGXEventLog";
}  // namespace

GXReqStepModule::GXReqStepModule() = default;

GXReqStepModule::~GXReqStepModule() {
  while (InitCount() > 0) Uninit(nullptr);
  m_ec.Detach();
  if (m_msgDB) m_msgDB->Release();
}

HRESULT GXReqStepModule::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXModule, this},
                       {&IID_IGXEventLogClient, &m_ec}});
}

unsigned long GXReqStepModule::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXReqStepModule::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

uint32_t GXReqStepModule::InitCount() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_initCount;
}

GXPtr<IGXContext> GXReqStepModule::Context() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_context;
}

HRESULT GXReqStepModule::Init(IGXObject* argument) {
  if (InitCount() == 0) {
    if (GXPtr<IGXContext> context = AttachContext(argument)) Start(context.get());
  }
  std::lock_guard<std::mutex> hold(m_mutex);
  ++m_initCount;
  return GX_OK;
}

HRESULT GXReqStepModule::Uninit(IGXObject*) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_initCount > 0) --m_initCount;
  return GX_OK;
}

GXPtr<IGXContext> GXReqStepModule::AttachContext(IGXObject* argument) {
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_context = context;
  }
  if (context) GXUseContext(static_cast<IGXModule*>(this), context.get(), kEventLogName, &IID_IGXEventLogClient);
  return context;
}

void GXReqStepModule::Start(IGXContext* context) {
  // The handle keeps the database for the steps; the load itself is undone.
  if (!m_msgDB) GXLoadMsgDB(context, kMsgDBName, 0, &m_msgDB);
  GXUnloadMsgDB(context, kMsgDBName, 0);
  GXRegisterSteps(this, context);
}
