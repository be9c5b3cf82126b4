/*
 * Gives the module class its factory and its module entry.
 */
#include "orcl2_module.h"

using GXCFGXORCL2Module = GXInlineFactory<GXORCL2Module>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleDataSource_ORCL2_Basic, GXCFGXORCL2Module)
