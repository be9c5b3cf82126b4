// The natives of com.tavoware.data.CallableStmt: a stored procedure call (IGXPreparedQuery, IGXCallableStmt).
#include "com_tavoware_data_CallableStmt.h"
#include "jbdata.h"
#include "rows/CallableStmt.h"

GX_JBDATA_ROWS_CallableStmt(CallableStmt)
GX_JBDATA_ERROR_NATIVES(CallableStmt, 512)
