// The natives of com.tavoware.data2.JDBCResultSet: a result set (IGXDBResultSet).
#include "com_tavoware_data2_JDBCResultSet.h"
#include "jbdata2.h"
#include "rows/ResultSet.h"
#include "rows/Error.h"

GX_JBDATA2_ROWS_ResultSet(JDBCResultSet)
GX_JBDATA2_ROWS_Error(JDBCResultSet)
