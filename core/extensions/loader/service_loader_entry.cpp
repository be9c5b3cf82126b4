// The library's entry glue: the inline form over GXServiceLoader.
#include "gx/module_glue.h"
#include "service_loader.h"

using GXCFGXServiceLoader = GXInlineFactory<GXServiceLoader>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleServiceLoader, GXCFGXServiceLoader)
