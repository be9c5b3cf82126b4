// The library's entry glue (the form that builds the factory inline).
#include "gx/module_glue.h"
#include "session_module.h"

using GXCFGXSessionModule = GXInlineFactory<GXSessionModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleSession_Basic, GXCFGXSessionModule)
