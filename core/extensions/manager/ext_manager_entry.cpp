// The library's entry glue: the inline form over GXExtensionManager.
#include "ext_manager.h"
#include "gx/module_glue.h"

using GXCFGXExtensionManager = GXInlineFactory<GXExtensionManager>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleExtensionManager, GXCFGXExtensionManager)
