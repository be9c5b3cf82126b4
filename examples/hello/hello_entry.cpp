// The library's entry glue: one class factory per AppLogic.
#include "gx/module_glue.h"
#include "hello_applogics.h"

GX_MODULE_ENTRY_INLINE_MULTI(
    gx::glue::ClassEntry{&CLSID_HelloAppLogic, &gx::glue::CreateFactory<GXInlineFactory<HelloAppLogic>>},
    gx::glue::ClassEntry{&CLSID_HelloRunsAppLogic, &gx::glue::CreateFactory<GXInlineFactory<HelloRunsAppLogic>>})
