// The library's entry glue: the inline form over GXDataModule.
#include "data_module.h"
#include "gx/module_glue.h"

using GXCFGXDataModule = GXInlineFactory<GXDataModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleData_Basic, GXCFGXDataModule)
