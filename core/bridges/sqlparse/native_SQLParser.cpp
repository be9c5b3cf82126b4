// The natives of com.tavoware.sqlparse.SQLParser: the SQL parser (IGXSQLParser).
#include "com_tavoware_sqlparse_SQLParser.h"
#include "jbsqlparse.h"

GX_NATIVE(SQLParser, tavosqlToNativeSQLnative, &IGXSQLParser::TavoSQLToNativeSQL, (Str, Str, Str, Buf, Room), String<256>)
GX_NATIVE(SQLParser, nativeSQLToTavoSQLnative, &IGXSQLParser::NativeSQLToTavoSQL, (Str, Str, Str, Buf, Room), String<256>)
