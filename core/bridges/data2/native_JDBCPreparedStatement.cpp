// The natives of com.tavoware.data2.JDBCPreparedStatement: a prepared statement (IGXDBStatement, IGXDBPreparedStatement).
#include "com_tavoware_data2_JDBCPreparedStatement.h"
#include "jbdata2.h"
#include "rows/Statement.h"
#include "rows/PreparedStatement.h"
#include "rows/Error.h"

GX_JBDATA2_ROWS_Statement(JDBCPreparedStatement)
GX_JBDATA2_ROWS_PreparedStatement(JDBCPreparedStatement)
GX_JBDATA2_ROWS_Error(JDBCPreparedStatement)
