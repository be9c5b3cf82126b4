// The library's entry glue: the engine makes the module by its class id.
#include "gx/module_glue.h"
#include "svcload_module.h"

using GXCFGXServiceLoaderJ = GXCfdllFactory<GXServiceLoaderJ>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleServiceLoaderJ, GXCFGXServiceLoaderJ)
