#include "req_step_security_module.h"

#include "step_lists.h"

HRESULT GXReqStepSecurityModule::Start(IGXContext* context) {
  // The security step logs through the national-language module's database;
  // this load only keeps "gxreqstep" loaded for it.
  GXLoadMsgDB(context, "gxreqstep", 0, nullptr);
  GXInsertSecuritySteps(this, context);
  return GX_OK;
}
