// The natives of com.tavoware.odbc.DSODBCPreparedQuery: a prepared query of the ODBC driver (IGXPreparedQuery).
#include "com_tavoware_odbc_DSODBCPreparedQuery.h"
#include "jbodbc.h"
#include "rows/PreparedQuery.h"

GX_JBDATA_ROWS_PreparedQuery(DSODBCPreparedQuery)
GX_JBDATA_ERROR_NATIVES(DSODBCPreparedQuery, 512)
