// The library's entry glue (the form that builds the factory inline).
#include "dsync_module.h"
#include "gx/module_glue.h"

using GXCFGXDSyncModule = GXInlineFactory<GXDSyncModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleDSync_Basic, GXCFGXDSyncModule)
