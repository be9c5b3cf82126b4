// The driver library's entry glue: one class id, the inline factory.
#include "gx/module_glue.h"
#include "odbc_module.h"

using GXCFGXDSODBCModule = GXInlineFactory<GXDSODBCModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleDataSource_ODBC_Basic, GXCFGXDSODBCModule)
