// GXReqModule: its start and the making of request managers.
#include "req_module.h"

#include <cstring>
#include <new>
#include <string>

#include "req_mgr.h"

namespace {

void HandServices(IGXObject* manager, IGXContext* context) {
  GXUseContext(manager, context, GX_EVENTLOG_NAME, &IID_IGXEventLogClient);
  GXUseContext(manager, context, "IID_IGXModuleThread", &IID_IGXModuleThreadClient);
}

}  // namespace

// A manager that cannot be made is left out; the module stays registered.
HRESULT GXReqModule::Start(IGXContext* context) {
  GXPtr<IGXObject> manager;
  if (CreateReqMgr(manager.put()) == GX_OK) {
    Register(GX_REQUESTMGR_NAME, manager.get());
    HandServices(manager.get(), context);
  }
  GXPtr<IGXObject> unbounded;
  if (CreateReqMgrByName(GX_UNBOUNDEDREQMGR, nullptr, unbounded.put()) == GX_OK) {
    if (GXPtr<IGXRequestMgr> asManager = unbounded.as<IGXRequestMgr>(IID_IGXRequestMgr)) asManager->Startup();
  }
  return GX_OK;
}

// The managers this module registered are shut down: their handler threads
// run this library's code, which may be unloaded after the last Uninit.
// Managers handed to callers unregistered are theirs to shut down.
//
// The base lets the context go after this (it holds the module and its
// managers, which hold the module). What reads it later (a manager's
// settings, a request's chore on a handler thread) takes an empty context as
// none configured.
void GXReqModule::Stop() {
  if (GXPtr<IGXContext> context = Context()) {
    for (const std::string& name : RegisteredNames()) {
      GXPtr<IGXRequestMgr> registered;
      GXContextGetObject(context.get(), name.c_str(), IID_IGXRequestMgr, registered.put_void());
      auto* manager = dynamic_cast<GXReqMgr*>(registered.get());
      if (manager && manager->Module() == this) manager->Shutdown();
    }
  }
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
    Register(GX_XAREQUESTMGR_NAME, *out);
  else if (std::strcmp(name, GX_UNBOUNDEDREQMGR) == 0)
    Register(GX_UNBOUNDEDREQUESTMGR_NAME, *out);
  HandServices(*out, context.get());
  return GX_OK;
}
