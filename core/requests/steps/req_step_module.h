// GXReqStepModule: the request step module (libreqsteps). Its first Init
// builds the steps and registers them, as single steps and as step lists
// (step_lists.h says which, in which order and when). The steps hold the
// module: it gives them the context and the "gxreqstep" message database.
#pragma once

#include "default_access.h"
#include "gx/module_base.h"

// Both modules of the library (this one and the security step module) show
// the same surface: no names of their own, the event-log holder, no
// administration object; the security step's settings.
inline constexpr GXModuleSurface kReqStepSurface{
    .msgDB = "gxreqstep",
    .eventLog = true,
    .settings = kDefaultAccessRows,
};

class GXReqStepModule : public GXModuleBase<IGXModule> {
 public:
  GXReqStepModule() : GXModuleBase(kReqStepSurface) {}

 protected:
  ~GXReqStepModule() override = default;
  // Registers the steps and the step lists.
  HRESULT Start(IGXContext* context) override;
};
