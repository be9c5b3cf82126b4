/*
 * Starts the module by handing it and the context to GXRegisterSteps.
 */
#include "req_step_module.h"

#include "step_lists.h"

HRESULT GXReqStepModule::Start(IGXContext* context) {
  GXRegisterSteps(this, context);
  return GX_OK;
}
