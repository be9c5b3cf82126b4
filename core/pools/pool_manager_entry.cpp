// The library's entry glue: the inline form over PoolManager.
#include "gx/module_glue.h"
#include "gx/objpool.h"
#include "pool_manager.h"

using GXCFPoolManager = GXInlineFactory<PoolManager>;
GX_MODULE_ENTRY_INLINE(PoolManagerGUID, GXCFPoolManager)
