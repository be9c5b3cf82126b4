// The library's entry glue (the factory-constructor form).
#include "gx/module_glue.h"
#include "loadb_module.h"

using GXLoadBCF = GXCfdllFactory<GXLoadBModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleLoadB_Basic, GXLoadBCF)
