// The library's entry glue: the inline form over GXExtData.
#include "ext_data.h"
#include "gx/module_glue.h"

using GXCFGXExtData = GXInlineFactory<GXExtData>;
GX_MODULE_ENTRY_INLINE(GXExtDataGUID, GXCFGXExtData)
