#include "dc_cache_step.h"

// Until the result cache stores outputs, the request goes on unchanged.
HRESULT GXReqStep_DCCache::ExecStep(IGXRequest*) { return GX_OK; }
