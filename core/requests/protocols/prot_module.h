// GXProtMgrModule (libprotocols): the protocol manager module. Its first
// Init registers, in the context:
//
//   "IID_IGXModuleProtMgr"   the module
//   "IID_IGXProtMgr"         the protocol manager, given "IID_IGXModuleThread"
//                            and "IID_IGXEventLog", and registered for the
//                            notices of "IID_IGXConnMgr"
//
// so the connection manager is registered before it, and it before any
// module that adds a protocol.
#pragma once

#include "gx/module_base.h"
#include "gx/notify.h"
#include "gx/protmgr.h"

inline constexpr GXModuleName kProtMgrNames[] = {
    {GX_MODULEPROTMGR_NAME, &IID_IGXModuleProtMgr},
};
inline constexpr GXModuleSurface kProtMgrSurface{
    .ownIid = &IID_IGXModuleProtMgr,
    .names = kProtMgrNames,
    .msgDB = "gxprot",
    .adminName = "Module Prot Basic",
    .adminDescription = "provides protocol manager services",
    .codes = &GX_CFDLL_CODES,
};

class GXProtMgrModule final : public GXModuleBase<IGXModuleProtMgr> {
 public:
  GXProtMgrModule() : GXModuleBase(kProtMgrSurface) {}
  HRESULT CreateProtMgr(IGXObject** out) override;

 private:
  ~GXProtMgrModule() override = default;
  HRESULT Start(IGXContext* context) override;
  // Leaves the connection manager's notices (the manager and its protocols
  // are otherwise held by the connection manager for good).
  void Stop() override;

  GXPtr<IGXNotifySource> m_source;  // the connection manager heard, while started
  unsigned long m_cookie = 0;
};
