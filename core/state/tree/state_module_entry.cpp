// The library's entry glue (the form that builds the factory inline).
#include "gx/module_glue.h"
#include "state_module.h"

using GXCFGXStateModule2 = GXInlineFactory<GXStateModule2>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleState2_Basic, GXCFGXStateModule2)
