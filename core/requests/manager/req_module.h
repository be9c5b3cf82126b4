// GXReqModule: the request manager module (libreqmanager).
#pragma once

#include "gx/module_base.h"
#include "gx/reqmgr.h"
#include "req_settings.h"

// Registered at the first Init: the module itself, then (Start)
//   "IID_IGXRequestMgr"            the default manager, not started here
//   "IID_IGXUnboundedRequestMgr"   "UnboundedReqMgr", started (no thread limit)
// and CreateReqMgrByName("XAReqMgr") adds "IID_IGXXARequestMgr". Every
// manager is handed the event log and the thread module. The last Uninit
// shuts down the managers the module registered (their handler threads end)
// and lets the context go; managers made after it are registered nowhere.
inline constexpr GXModuleName kReqNames[] = {
    {GX_MODULEREQ_NAME, &IID_IGXModuleReq},
};
inline constexpr GXModuleSurface kReqSurface{
    .ownIid = &IID_IGXModuleReq,
    .names = kReqNames,
    .msgDB = "gxreq",
    .adminName = "Module Request Basic",
    .adminDescription = "provides request manager services",
    .settings = kReqSettings,  // every manager's table (req_settings.h)
    .commands = kReqCommands,  // every manager's own commands
};

class GXReqModule final : public GXModuleBase<IGXModuleReq> {
 public:
  GXReqModule() : GXModuleBase(kReqSurface) {}

  HRESULT CreateReqMgr(IGXObject** out) override;
  HRESULT CreateReqMgrByName(const char* name, IGXReqMgrCB* callback, IGXObject** out) override;

 private:
  ~GXReqModule() override = default;
  HRESULT Start(IGXContext* context) override;
  void Stop() override;
  HRESULT MakeManager(const char* name, IGXReqMgrCB* callback, IGXObject** out);
};
