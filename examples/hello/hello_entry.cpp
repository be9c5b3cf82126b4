// The library's entry glue: one class factory per AppLogic.
#include "hello_applogics.h"

GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<GXInlineFactory<HelloAppLogic>>(CLSID_HelloAppLogic),
                             gx::glue::Entry<GXInlineFactory<HelloRunsAppLogic>>(CLSID_HelloRunsAppLogic))
