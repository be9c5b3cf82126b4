#include "data2_module.h"

using GXCFGXData2Module = GXInlineFactory<GXData2Module>;
GX_MODULE_ENTRY_INLINE(CLSID_GXModuleData2_Basic, GXCFGXData2Module)
