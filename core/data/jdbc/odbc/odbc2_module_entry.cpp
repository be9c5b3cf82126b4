#include "odbc2_module.h"

using GXCFGXODBC2Module = GXInlineFactory<GXODBC2Module>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleDataSource_ODBC2_Basic, GXCFGXODBC2Module)
