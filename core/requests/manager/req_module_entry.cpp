// The library's entry glue: the cfdll form over GXReqModule.
#include "gx/module_glue.h"
#include "gx/reqmgr.h"
#include "req_module.h"

using GXReqCF = GXCfdllFactory<GXReqModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleReq_Basic, GXReqCF)
