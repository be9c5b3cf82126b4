// The natives of com.tavoware.data2.JDBCResultSetMetaData: the metadata of a result set (IGXDBResultSetMetaData).
#include "com_tavoware_data2_JDBCResultSetMetaData.h"
#include "jbdata2.h"
#include "rows/ResultSetMetaData.h"
#include "rows/Error.h"

GX_JBDATA2_ROWS_ResultSetMetaData(JDBCResultSetMetaData)
GX_JBDATA2_ROWS_Error(JDBCResultSetMetaData)
