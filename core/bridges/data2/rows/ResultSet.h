// The natives of the operations of IGXDBResultSet, over the Java class C.
#pragma once

// Expands to the rows that move a cursor, read columns, edit the current row and exchange buffers.
// Moves that can miss a row, such as next, absolute and previous, answer a Flag, while beforeFirst
// and afterLast answer only a Code. Getters name a result kind per width: ByteValue, ShortValue,
// Value, LongValue. Bytes come in three forms: updateBytes takes ZeroEnded with no length,
// updateBlobPiece takes Bytes and a length checked by SizeWithin<0, 1>, and setBuffer takes Bytes
// with a Hidden argument. A // comment inside a row would swallow the rows after it, since lines
// are joined first.
#define GX_JBDATA2_ROWS_ResultSet(C) \
  GX_NATIVE(C, nextnative, &IGXDBResultSet::Next, (Out), Flag) \
  GX_NATIVE(C, closenative, &IGXDBResultSet::Close, (), Code) \
  GX_NATIVE(C, wasNullnative, &IGXDBResultSet::WasNull, (Out), Flag) \
  GX_NATIVE(C, getStringnative, &IGXDBResultSet::GetString, (Int, Buf, Size), String<2000>) \
  GX_NATIVE(C, getBooleannative, &IGXDBResultSet::GetBoolean, (Int, Out), Flag) \
  GX_NATIVE(C, getBytenative, &IGXDBResultSet::GetByte, (Int, Out), ByteValue) \
  GX_NATIVE(C, getShortnative, &IGXDBResultSet::GetShort, (Int, Out), ShortValue) \
  GX_NATIVE(C, getIntnative, &IGXDBResultSet::GetInt, (Int, Out), Value) \
  GX_NATIVE(C, getLongnative, &IGXDBResultSet::GetLong, (Int, Out), LongValue) \
  GX_NATIVE(C, getFloatnative, &IGXDBResultSet::GetFloat, (Int, Out), Float) \
  GX_NATIVE(C, getDoublenative, &IGXDBResultSet::GetDouble, (Int, Out), Double) \
  GX_NATIVE(C, getDatenative, &IGXDBResultSet::GetDate, (Int, Out), Record) \
  GX_NATIVE(C, getBytesnative, &IGXDBResultSet::GetBytes, (Int, Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, getTimenative, &IGXDBResultSet::GetTime, (Int, Out), Record) \
  GX_NATIVE(C, getTimestampnative, &IGXDBResultSet::GetTimestamp, (Int, Out), Record) \
  GX_NATIVE(C, getAsciiStreamnative, &IGXDBResultSet::GetAsciiStream, (Int, Out), Wrap<"com/tavoware/data2/JDBCStream">) \
  GX_NATIVE(C, getBinaryStreamnative, &IGXDBResultSet::GetBinaryStream, (Int, Out), Wrap<"com/tavoware/data2/JDBCStream">) \
  GX_NATIVE(C, getCursorNamenative, &IGXDBResultSet::GetCursorName, (Buf, Size), String<2000>) \
  GX_NATIVE(C, getMetaDatanative, &IGXDBResultSet::GetMetaData, (Out), Wrap<"com/tavoware/data2/JDBCResultSetMetaData">) \
  GX_NATIVE(C, findColumnnative, &IGXDBResultSet::FindColumn, (Str, Out), Value) \
  GX_NATIVE(C, getNextBuffernative, &IGXDBResultSet::GetNextBuffer, (Int, Int, Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, getCurBufferSizenative, &IGXDBResultSet::GetCurBufferSize, (Out), Value) \
  GX_NATIVE(C, isBeforeFirstnative, &IGXDBResultSet::IsBeforeFirst, (Out), Flag) \
  GX_NATIVE(C, isAfterLastnative, &IGXDBResultSet::IsAfterLast, (Out), Flag) \
  GX_NATIVE(C, isFirstnative, &IGXDBResultSet::IsFirst, (Out), Flag) \
  GX_NATIVE(C, isLastnative, &IGXDBResultSet::IsLast, (Out), Flag) \
  GX_NATIVE(C, beforeFirstnative, &IGXDBResultSet::BeforeFirst, (), Code) \
  GX_NATIVE(C, afterLastnative, &IGXDBResultSet::AfterLast, (), Code) \
  GX_NATIVE(C, firstnative, &IGXDBResultSet::First, (Out), Flag) \
  GX_NATIVE(C, lastnative, &IGXDBResultSet::Last, (Out), Flag) \
  GX_NATIVE(C, getRownative, &IGXDBResultSet::GetRow, (Out), Value) \
  GX_NATIVE(C, absolutenative, &IGXDBResultSet::Absolute, (Int, Out), Flag) \
  GX_NATIVE(C, relativenative, &IGXDBResultSet::Relative, (Int, Out), Flag) \
  GX_NATIVE(C, previousnative, &IGXDBResultSet::Previous, (Out), Flag) \
  GX_NATIVE(C, getPageSizenative, &IGXDBResultSet::GetPageSize, (Out), Value) \
  GX_NATIVE(C, fetchDatanative, &IGXDBResultSet::FetchData, (Out), Value) \
  GX_NATIVE(C, bindBuffernative, &IGXDBResultSet::BindBuffer, (), Code) \
  GX_NATIVE(C, setBuffernative, &IGXDBResultSet::SetBuffer, (Bytes, Hidden), Code) \
  GX_NATIVE(C, setRownative, &IGXDBResultSet::SetRow, (Int), Code) \
  GX_NATIVE(C, getColumnCountnative, &IGXDBResultSet::GetColumnCount, (Out), Value) \
  GX_NATIVE(C, setFetchDirectionnative, &IGXDBResultSet::SetFetchDirection, (Int), Code) \
  GX_NATIVE(C, getFetchDirectionnative, &IGXDBResultSet::GetFetchDirection, (Out), Value) \
  GX_NATIVE(C, setFetchSizenative, &IGXDBResultSet::SetFetchSize, (Int), Code) \
  GX_NATIVE(C, getFetchSizenative, &IGXDBResultSet::GetFetchSize, (Out), Value) \
  GX_NATIVE(C, getTypenative, &IGXDBResultSet::GetType, (Out), Value) \
  GX_NATIVE(C, getConcurrencynative, &IGXDBResultSet::GetConcurrency, (Out), Value) \
  GX_NATIVE(C, rowUpdatednative, &IGXDBResultSet::RowUpdated, (Out), Flag) \
  GX_NATIVE(C, rowInsertednative, &IGXDBResultSet::RowInserted, (Out), Flag) \
  GX_NATIVE(C, rowDeletednative, &IGXDBResultSet::RowDeleted, (Out), Flag) \
  GX_NATIVE(C, updateNullnative, &IGXDBResultSet::UpdateNull, (Int), Code) \
  GX_NATIVE(C, updateBooleannative, &IGXDBResultSet::UpdateBoolean, (Int, Bool), Code) \
  GX_NATIVE(C, updateBytenative, &IGXDBResultSet::UpdateByte, (Int, Byte), Code) \
  GX_NATIVE(C, updateShortnative, &IGXDBResultSet::UpdateShort, (Int, Short), Code) \
  GX_NATIVE(C, updateIntnative, &IGXDBResultSet::UpdateInt, (Int, Int), Code) \
  GX_NATIVE(C, updateLongnative, &IGXDBResultSet::UpdateLong, (Int, Long), Code) \
  GX_NATIVE(C, updateFloatnative, &IGXDBResultSet::UpdateFloat, (Int, Flt), Code) \
  GX_NATIVE(C, updateDoublenative, &IGXDBResultSet::UpdateDouble, (Int, Dbl), Code) \
  GX_NATIVE(C, updateStringnative, &IGXDBResultSet::UpdateString, (Int, Str), Code) \
  GX_NATIVE(C, updateBytesnative, &IGXDBResultSet::UpdateBytes, (Int, ZeroEnded), Code) \
  GX_NATIVE(C, updateDatenative, &IGXDBResultSet::UpdateDate, (Int, Rec), Code) \
  GX_NATIVE(C, updateTimenative, &IGXDBResultSet::UpdateTime, (Int, Rec), Code) \
  GX_NATIVE(C, updateTimestampnative, &IGXDBResultSet::UpdateTimestamp, (Int, Rec), Code) \
  GX_NATIVE(C, updateAsciiStreamnative, &IGXDBResultSet::UpdateAsciiStream, (Int, Int), Code) \
  GX_NATIVE(C, updateBinaryStreamnative, &IGXDBResultSet::UpdateBinaryStream, (Int, Int), Code) \
  GX_NATIVE(C, getBlobColumnnative, &IGXDBResultSet::GetBlobColumn, (Out), Value) \
  GX_NATIVE_CHECKED(C, updateBlobPiecenative, &IGXDBResultSet::UpdateBlobPiece, (Bytes, Int), (SizeWithin<0, 1>), Code) \
  GX_NATIVE(C, insertRownative, &IGXDBResultSet::InsertRow, (Out), Value) \
  GX_NATIVE(C, updateRownative, &IGXDBResultSet::UpdateRow, (Out), Value) \
  GX_NATIVE(C, deleteRownative, &IGXDBResultSet::DeleteRow, (), Code) \
  GX_NATIVE(C, refreshRownative, &IGXDBResultSet::RefreshRow, (), Code) \
  GX_NATIVE(C, cancelRowUpdatesnative, &IGXDBResultSet::CancelRowUpdates, (), Code) \
  GX_NATIVE(C, moveToInsertRownative, &IGXDBResultSet::MoveToInsertRow, (), Code) \
  GX_NATIVE(C, moveToCurrentRownative, &IGXDBResultSet::MoveToCurrentRow, (), Code)
