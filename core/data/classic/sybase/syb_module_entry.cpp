// The driver library's entry glue: one class id, the inline factory.
#include "gx/module_glue.h"
#include "syb_module.h"

using GXCFGXDSSYBModule = GXInlineFactory<GXDSSYBModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleDataSource_SYB_Basic, GXCFGXDSSYBModule)
