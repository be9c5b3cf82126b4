// The library's entry glue: the inline form over GXSQLParser.
#include "gx/module_glue.h"
#include "gx/sqlparser.h"
#include "sql_parser_module.h"

using GXCFGXSQLParser = GXInlineFactory<GXSQLParser>;
GX_MODULE_ENTRY_INLINE(CLSID_GXSQLParser_Basic, GXCFGXSQLParser)
