// GXReqStepSecurityModule: the security step module. Started after the step
// module, its Init registers the single security step and puts a copy of it
// into each step list registered so far (step_lists.h). Otherwise it is the
// step module: the same Init count, event-log holder and context.
#pragma once

#include "req_step_module.h"

class GXReqStepSecurityModule final : public GXReqStepModule {
 public:
  GXReqStepSecurityModule() = default;

 protected:
  ~GXReqStepSecurityModule() override = default;
  HRESULT Start(IGXContext* context) override;
};
