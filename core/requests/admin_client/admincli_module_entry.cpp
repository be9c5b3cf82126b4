// The library's entry glue: the inline form over GXAdminCliModule.
#include "admincli_module.h"
#include "gx/module_glue.h"

using GXCFGXAdminCliModule = GXInlineFactory<GXAdminCliModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleAdminCli_Basic, GXCFGXAdminCliModule)
