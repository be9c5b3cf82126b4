// The library's entry glue: the cfdll form over GXReqPModule.
#include "gx/module_glue.h"
#include "gx/reqremote.h"
#include "reqp_module.h"

using GXReqPCF = GXCfdllFactory<GXReqPModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleReqP_Basic, GXReqPCF)
