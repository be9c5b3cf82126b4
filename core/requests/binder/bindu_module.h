// GXBindUModule (libbinder): the unit binder's module. Its first Init
// registers the module as "IID_IGXModuleBinder_Unit", makes the binder,
// registers it as "IID_IGXBinder_Unit", hands it "IID_IGXModuleReqRemote"
// and the event log, and puts it in front of the binder registered as
// "IID_IGXBinder" (which becomes its next binder). Without such a binder the
// unit binder stays reachable only under its own name and every Bind fails
// (0x80040005).
#pragma once

#include "gx/binderu.h"
#include "binderu_admin.h"
#include "gx/module_base.h"

inline constexpr GXModuleName kBindUNames[] = {
    {GX_MODULEBINDERU_NAME, &IID_IGXModule},
};
inline constexpr GXModuleSurface kBindUSurface{
    .names = kBindUNames,
    .msgDB = "gxbinderu",
    .adminName = "Module Binder Unit Basic",
    .adminDescription = "provides unit binder services",
    .codes = &GX_CFDLL_CODES,
    .eventLog = true,
    .commands = gx::bindu::kBinderCommands,  // the binder's administration object ("Binder Unit Basic")
};

class GXBindUModule final : public GXModuleBase<IGXModule> {
 public:
  GXBindUModule() : GXModuleBase(kBindUSurface) {}

 private:
  ~GXBindUModule() override = default;
  HRESULT Start(IGXContext* context) override;
};
