// The natives of the operations of IGXDBStatement, over the Java class C.
#pragma once

// Expands to the rows that run SQL, walk its results, batch statements and tune limits and
// fetching. There are two paths: executeQuery wraps a result set and executeUpdate gives a count
// at once, while execute answers only a Flag, after which getResultSet, getUpdateCount and
// getMoreResults fetch what it produced. For a batch, addBatch takes each text and executeBatch
// hands back one ValList for the lot. The settings come mostly in pairs, a getter with (Out) and
// Value and a setter with (Int) and Code; escape processing and the cursor name have only setters.
#define GX_JBDATA2_ROWS_Statement(C) \
  GX_NATIVE(C, executeQuerynative, &IGXDBStatement::ExecuteQuery, (Str, Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, executeUpdatenative, &IGXDBStatement::ExecuteUpdate, (Str, Out), Value) \
  GX_NATIVE(C, closenative, &IGXDBStatement::Close, (), Code) \
  GX_NATIVE(C, getMaxFieldSizenative, &IGXDBStatement::GetMaxFieldSize, (Out), Value) \
  GX_NATIVE(C, setMaxFieldSizenative, &IGXDBStatement::SetMaxFieldSize, (Int), Code) \
  GX_NATIVE(C, getMaxRowsnative, &IGXDBStatement::GetMaxRows, (Out), Value) \
  GX_NATIVE(C, setMaxRowsnative, &IGXDBStatement::SetMaxRows, (Int), Code) \
  GX_NATIVE(C, setEscapeProcessingnative, &IGXDBStatement::SetEscapeProcessing, (Bool), Code) \
  GX_NATIVE(C, getQueryTimeoutnative, &IGXDBStatement::GetQueryTimeout, (Out), Value) \
  GX_NATIVE(C, setQueryTimeoutnative, &IGXDBStatement::SetQueryTimeout, (Int), Code) \
  GX_NATIVE(C, cancelnative, &IGXDBStatement::Cancel, (), Code) \
  GX_NATIVE(C, clearWarningsnative, &IGXDBStatement::ClearWarnings, (), Code) \
  GX_NATIVE(C, setCursorNamenative, &IGXDBStatement::SetCursorName, (Str), Code) \
  GX_NATIVE(C, executenative, &IGXDBStatement::Execute, (Str, Out), Flag) \
  GX_NATIVE(C, getResultSetnative, &IGXDBStatement::GetResultSet, (Out), Wrap<"com/tavoware/data2/JDBCResultSet">) \
  GX_NATIVE(C, getUpdateCountnative, &IGXDBStatement::GetUpdateCount, (Out), Value) \
  GX_NATIVE(C, getMoreResultsnative, &IGXDBStatement::GetMoreResults, (Out), Flag) \
  GX_NATIVE(C, addBatchnative, &IGXDBStatement::AddBatch, (Str), Code) \
  GX_NATIVE(C, clearBatchnative, &IGXDBStatement::ClearBatch, (), Code) \
  GX_NATIVE(C, executeBatchnative, &IGXDBStatement::ExecuteBatch, (Out), Wrap<"com/tavoware/util/ValList">) \
  GX_NATIVE(C, setFetchDirectionnative, &IGXDBStatement::SetFetchDirection, (Int), Code) \
  GX_NATIVE(C, getFetchDirectionnative, &IGXDBStatement::GetFetchDirection, (Out), Value) \
  GX_NATIVE(C, setFetchSizenative, &IGXDBStatement::SetFetchSize, (Int), Code) \
  GX_NATIVE(C, getFetchSizenative, &IGXDBStatement::GetFetchSize, (Out), Value) \
  GX_NATIVE(C, getResultSetConcurrencynative, &IGXDBStatement::GetResultSetConcurrency, (Out), Value) \
  GX_NATIVE(C, getResultSetTypenative, &IGXDBStatement::GetResultSetType, (Out), Value)
