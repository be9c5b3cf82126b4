// The library's entry glue: the cfdll form over GXRepositModule.
#include "gx/module_glue.h"
#include "gx/reposit.h"
#include "reposit_module.h"

using GXRepositCF = GXCfdllFactory<GXRepositModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleReposit_Basic, GXRepositCF)
