// The natives of com.tavoware.data.CallableStmt: a stored procedure call (IGXPreparedQuery, IGXCallableStmt).
#include "com_tavoware_data_CallableStmt.h"
#include "jbdata.h"

GX_NATIVE(CallableStmt, setParamsnative, &IGXPreparedQuery::SetParams, (Int, Com), Code)
GX_NATIVE(CallableStmt, executenative, &IGXPreparedQuery::Execute, (Int, Com, Com, Com, Out), Wrap<"com/tavoware/data/ResultSet">)
GX_NATIVE(CallableStmt, getParamsnative, &IGXCallableStmt::GetParams, (Int, Out), Wrap<"com/tavoware/util/ValList">)
GX_NATIVE(CallableStmt, executeMultipleRSnative, &IGXCallableStmt::ExecuteMultipleRS, (Int, Com, Com, Com), Code)
GX_NATIVE(CallableStmt, getMoreResultsnative, &IGXCallableStmt::GetMoreResults, (Out), Flag)
GX_NATIVE(CallableStmt, getResultSetnative, &IGXCallableStmt::GetResultSet, (Out), Wrap<"com/tavoware/data/ResultSet">)
GX_NATIVE(CallableStmt, getRowCountnative, &IGXCallableStmt::GetRowCount, (Out), Value)
GX_NATIVE(CallableStmt, closenative, &IGXCallableStmt::Close, (), Code)
GX_JBDATA_ERROR_NATIVES(CallableStmt, 512)
