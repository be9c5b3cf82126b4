// GXReqModule: Init, Uninit and the making of request managers.
#include "req_module.h"

#include <cstring>
#include <new>

#include "gx/context_functions.h"
#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/request.h"
#include "req_mgr.h"

namespace {

constexpr char kMsgDBName[] = "gxreq";
constexpr char kEventLogName[] = "IID_IGXEventLog";
constexpr char kThreadModName[] = "IID_IGXModuleThread";

void HandServices(IGXObject* manager, IGXContext* context) {
  GXUseContext(manager, context, kEventLogName, &IID_IGXEventLogClient);
  GXUseContext(manager, context, kThreadModName, &IID_IGXModuleThreadClient);
}

}  // namespace

GXReqModule::GXReqModule()
    : m_admin("Module Request Basic", "provides request manager services",
              static_cast<IGXModuleReq*>(this), nullptr) {}

GXReqModule::~GXReqModule() {
  while (m_initCount > 0) Uninit(nullptr);
  if (m_msgDB) m_msgDB->Release();
}

HRESULT GXReqModule::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out,
                      {{&IID_IUnknown, this},
                       {&IID_IGXObject, this},
                       {&IID_IGXModule, this},
                       {&IID_IGXModuleReq, this},
                       {&IID_IGXAdmin, m_admin.get()}});
}

unsigned long GXReqModule::AddRef() { return m_ref.IncrRefCount(); }

unsigned long GXReqModule::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

GXPtr<IGXContext> GXReqModule::Context() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_context;
}

HRESULT GXReqModule::Init(IGXObject* context) {
  bool first;
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    first = m_initCount++ == 0;
  }
  if (first) Start(context);
  return GX_OK;
}

HRESULT GXReqModule::Uninit(IGXObject*) {
  std::lock_guard<std::mutex> hold(m_mutex);
  if (m_initCount > 0) --m_initCount;
  return GX_OK;
}

void GXReqModule::Start(IGXObject* argument) {
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXGetContext(argument));
  {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_context = context;
  }
  if (!context) return;
  context->SetObject(GX_MODULEREQ_NAME, 0, 0, 0, static_cast<IGXModuleReq*>(this), 0, 0, 0);
  if (!m_msgDB) GXLoadMsgDB(context.get(), kMsgDBName, 0, &m_msgDB);
  GXUnloadMsgDB(context.get(), kMsgDBName, 0);
  StartDefaultManager(context.get());
  StartUnboundedManager();
}

void GXReqModule::StartDefaultManager(IGXContext* context) {
  GXPtr<IGXObject> manager;
  if (CreateReqMgr(manager.put()) != GX_OK) return;
  context->SetObject(GX_REQUESTMGR_NAME, 0, 0, 0, manager.get(), 0, 0, 0);
  HandServices(manager.get(), context);
}

void GXReqModule::StartUnboundedManager() {
  GXPtr<IGXObject> manager;
  if (CreateReqMgrByName(GX_UNBOUNDEDREQMGR, nullptr, manager.put()) != GX_OK) return;
  if (GXPtr<IGXRequestMgr> asManager = manager.as<IGXRequestMgr>(IID_IGXRequestMgr)) asManager->Startup();
}

HRESULT GXReqModule::MakeManager(const char* name, IGXReqMgrCB* callback, IGXObject** out) {
  if (!out) return GXE_POINTER;
  *out = nullptr;
  GXReqMgr* manager = new (std::nothrow) GXReqMgr(this, name, callback);
  if (!manager) return GXE_OUTOFMEMORY;
  *out = static_cast<IGXRequestMgr*>(manager);
  return GX_OK;
}

HRESULT GXReqModule::CreateReqMgr(IGXObject** out) { return MakeManager(nullptr, nullptr, out); }

HRESULT GXReqModule::CreateReqMgrByName(const char* name, IGXReqMgrCB* callback, IGXObject** out) {
  HRESULT hr = MakeManager(name, callback, out);
  if (hr != GX_OK || !name) return hr;
  GXPtr<IGXContext> context = Context();
  if (!context) return GX_OK;
  if (std::strcmp(name, GX_XAREQMGR) == 0)
    context->SetObject(GX_XAREQUESTMGR_NAME, 0, 0, 0, *out, 0, 0, 0);
  else if (std::strcmp(name, GX_UNBOUNDEDREQMGR) == 0)
    context->SetObject(GX_UNBOUNDEDREQUESTMGR_NAME, 0, 0, 0, *out, 0, 0, 0);
  HandServices(*out, context.get());
  return GX_OK;
}
