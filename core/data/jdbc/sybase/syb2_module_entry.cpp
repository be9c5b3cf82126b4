/*
 * Registers the module class GXSYB2Module, through an inline factory, under its class id.
 */
#include "syb2_module.h"

using GXCFGXSYB2Module = GXInlineFactory<GXSYB2Module>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleDataSource_SYB2_Basic, GXCFGXSYB2Module)
