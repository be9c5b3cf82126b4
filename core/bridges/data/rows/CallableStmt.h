// The rows of com.tavoware.data.CallableStmt (IGXPreparedQuery, IGXCallableStmt), over the Java class C.
#pragma once

// The first two rows call IGXPreparedQuery and the rest IGXCallableStmt, so one Java object has to
// answer for both interfaces. Out marks a parameter that Java does not pass; the last item of a
// row tells what Java gets back, such as a wrapped object, a flag or the code.
#define GX_JBDATA_ROWS_CallableStmt(C) \
  GX_NATIVE(C, setParamsnative, &IGXPreparedQuery::SetParams, (Int, Com), Code) \
  GX_NATIVE(C, executenative, &IGXPreparedQuery::Execute, (Int, Com, Com, Com, Out), Wrap<"com/tavoware/data/ResultSet">) \
  GX_NATIVE(C, getParamsnative, &IGXCallableStmt::GetParams, (Int, Out), Wrap<"com/tavoware/util/ValList">) \
  GX_NATIVE(C, executeMultipleRSnative, &IGXCallableStmt::ExecuteMultipleRS, (Int, Com, Com, Com), Code) \
  GX_NATIVE(C, getMoreResultsnative, &IGXCallableStmt::GetMoreResults, (Out), Flag) \
  GX_NATIVE(C, getResultSetnative, &IGXCallableStmt::GetResultSet, (Out), Wrap<"com/tavoware/data/ResultSet">) \
  GX_NATIVE(C, getRowCountnative, &IGXCallableStmt::GetRowCount, (Out), Value) \
  GX_NATIVE(C, closenative, &IGXCallableStmt::Close, (), Code)
