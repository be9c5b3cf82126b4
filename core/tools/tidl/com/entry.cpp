// The library's entry glue (the inline form): GXParserGUID gives the
// factory of GXParser.
#include "com/parser.h"
#include "gx/module_glue.h"

using GXCFGXParser = GXInlineFactory<tidlobj::GXParser>;
GX_MODULE_ENTRY_INLINE(GXParserGUID, GXCFGXParser)
