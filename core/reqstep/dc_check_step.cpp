#include "dc_check_step.h"

// Until the result cache answers requests, every request is a miss and goes on.
HRESULT GXReqStep_DCCheck::ExecStep(IGXRequest*) { return GX_OK; }
