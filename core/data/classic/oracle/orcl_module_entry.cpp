// The driver library's entry glue: one class id, the inline factory.
#include "gx/module_glue.h"
#include "orcl_module.h"

using GXCFGXDSORCLModule = GXInlineFactory<GXDSORCLModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleDataSource_ORCL_Basic, GXCFGXDSORCLModule)
