// The library's entry glue: the inline form over GXLockManager.
#include "gx/module_glue.h"
#include "lock_manager.h"

using GXCFGXLockManager = GXInlineFactory<GXLockManager>;
GX_MODULE_ENTRY_INLINE(GXLockManagerGUID, GXCFGXLockManager)
