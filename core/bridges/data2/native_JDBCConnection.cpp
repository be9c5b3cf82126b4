// The natives of com.tavoware.data2.JDBCConnection: a connection (IGXDBConnection).
#include "com_tavoware_data2_JDBCConnection.h"
#include "jbdata2.h"
#include "rows/Connection.h"
#include "rows/Error.h"

GX_JBDATA2_ROWS_Connection(JDBCConnection)
GX_JBDATA2_ROWS_Error(JDBCConnection)
