// The library's entry glue: the inline form over GXLoadQueryModule.
#include "gx/module_glue.h"
#include "loadq_module.h"

using GXCFGXLoadQueryModule = GXInlineFactory<GXLoadQueryModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleLoadQuery_Basic, GXCFGXLoadQueryModule)
