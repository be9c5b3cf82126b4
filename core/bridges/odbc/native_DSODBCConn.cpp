// The natives of com.tavoware.odbc.DSODBCConn: a connection of the ODBC driver (IGXDataConn, IGXSequenceMgr).
#include "com_tavoware_odbc_DSODBCConn.h"
#include "jbodbc.h"
#include "rows/DataConn.h"

GX_JBDATA_ROWS_DataConn(DSODBCConn, "com/tavoware/odbc/DSODBCPreparedQuery", "com/tavoware/odbc/DSODBCCallableStmt")
GX_JBDATA_ERROR_NATIVES(DSODBCConn, 512)
