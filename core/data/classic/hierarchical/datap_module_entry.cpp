// The library's entry glue: the cfdll form over GXDataPModule.
#include "datap_module.h"
#include "gx/module_glue.h"

using GXDataPCF = GXCfdllFactory<GXDataPModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleDataP_Basic, GXDataPCF)
