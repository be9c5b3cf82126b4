// The natives of the operations of IGXDBConnection, over the Java class C.
#pragma once

#define GX_JBDATA2_ROWS_Connection(C) \
  GX_NATIVE(C, createStatementnative, &IGXDBConnection::CreateStatement, (Int, Int, Out), Wrap<"com/tavoware/data2/JDBCStatement">) \
  GX_NATIVE(C, prepareStatementnative, &IGXDBConnection::PrepareStatement, (Str, Int, Int, Out), Wrap<"com/tavoware/data2/JDBCPreparedStatement">) \
  GX_NATIVE(C, prepareCallnative, &IGXDBConnection::PrepareCall, (Str, Int, Int, Out), Wrap<"com/tavoware/data2/JDBCCallableStatement">) \
  GX_NATIVE(C, nativeSQLnative, &IGXDBConnection::NativeSQL, (Str, Buf, Size), String<2000>) \
  GX_NATIVE(C, setAutoCommitnative, &IGXDBConnection::SetAutoCommit, (Bool), Code) \
  GX_NATIVE(C, getAutoCommitnative, &IGXDBConnection::GetAutoCommit, (Out), Flag) \
  GX_NATIVE(C, commitnative, &IGXDBConnection::Commit, (), Code) \
  GX_NATIVE(C, rollbacknative, &IGXDBConnection::Rollback, (), Code) \
  GX_NATIVE(C, closenative, &IGXDBConnection::Close, (), Code) \
  GX_NATIVE(C, isClosednative, &IGXDBConnection::IsClosed, (Out), Flag) \
  GX_NATIVE(C, getMetaDatanative, &IGXDBConnection::GetMetaData, (Out), Wrap<"com/tavoware/data2/JDBCDatabaseMetaData">) \
  GX_NATIVE(C, setReadOnlynative, &IGXDBConnection::SetReadOnly, (Bool), Code) \
  GX_NATIVE(C, isReadOnlynative, &IGXDBConnection::IsReadOnly, (Out), Flag) \
  GX_NATIVE(C, setCatalognative, &IGXDBConnection::SetCatalog, (Str), Code) \
  GX_NATIVE(C, getCatalognative, &IGXDBConnection::GetCatalog, (Buf, Size), String<2000>) \
  GX_NATIVE(C, setTransactionIsolationnative, &IGXDBConnection::SetTransactionIsolation, (Int), Code) \
  GX_NATIVE(C, getTransactionIsolationnative, &IGXDBConnection::GetTransactionIsolation, (Out), Value) \
  GX_NATIVE(C, isXaConnectionnative, &IGXDBConnection::IsXaConnection, (Out), Flag) \
  GX_NATIVE(C, incRefnative, &IGXDBConnection::IncRef, (), Returned<jint>) \
  GX_NATIVE(C, decRefnative, &IGXDBConnection::DecRef, (), Returned<jint>) \
  GX_NATIVE(C, getRefnative, &IGXDBConnection::GetRef, (), Returned<jint>)
