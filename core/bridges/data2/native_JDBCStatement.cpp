// The natives of com.tavoware.data2.JDBCStatement: a statement (IGXDBStatement).
#include "com_tavoware_data2_JDBCStatement.h"
#include "jbdata2.h"
#include "rows/Statement.h"
#include "rows/Error.h"

GX_JBDATA2_ROWS_Statement(JDBCStatement)
GX_JBDATA2_ROWS_Error(JDBCStatement)
