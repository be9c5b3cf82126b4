// The library's entry glue: the inline form serving two class ids, the step
// module and the security step module.
#include "gx/reqstep.h"
#include "req_step_security_module.h"

using GXCFGXReqStepModule = GXInlineFactory<GXReqStepModule>;
using GXCFGXReqStepSecurityModule = GXInlineFactory<GXReqStepSecurityModule>;

GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<GXCFGXReqStepModule>(GXReqStepModuleGUID),
                             gx::glue::Entry<GXCFGXReqStepSecurityModule>(GXReqStepSecurityModuleGUID))
