// The natives of com.tavoware.data2.JDBCCallableStatement: a stored procedure call (IGXDBStatement, IGXDBPreparedStatement, IGXDBCallableStatement).
#include "com_tavoware_data2_JDBCCallableStatement.h"
#include "jbdata2.h"
#include "rows/Statement.h"
#include "rows/PreparedStatement.h"
#include "rows/CallableStatement.h"
#include "rows/Error.h"

GX_JBDATA2_ROWS_Statement(JDBCCallableStatement)
GX_JBDATA2_ROWS_PreparedStatement(JDBCCallableStatement)
GX_JBDATA2_ROWS_CallableStatement(JDBCCallableStatement)
GX_JBDATA2_ROWS_Error(JDBCCallableStatement)
