// The library's entry glue: the cfdll form over GXBindUModule.
#include "bindu_module.h"
#include "gx/module_glue.h"

using GXBindUCF = GXCfdllFactory<GXBindUModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleBinderU_Basic, GXBindUCF)
