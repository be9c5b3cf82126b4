// The rows of com.tavoware.data.ResultSet (IGXResultSet), over the Java class C (the nine rows whose forms differ between the packages are not among them).
#pragma once

// The nine left out are MoveTo and the operations that fill a caller's text or byte buffer:
// GetValue, GetValueByOrd, GetValueString, GetValueDateString, GetValueText, GetValueBinary and
// the two Piece forms. GetValuePieceByOrd has two outs, so its row returns a Holder object. Java
// passes just the two Int items, and the Fields follow the order of the Outs: the first goes to
// "piece" as a wrapped Buffer, the second to "length" as a number. The field and class names must
// match the Java side exactly, as they are looked up by name. GetValueDouble needs the Double kind
// because its out is a double, not an unsigned long.
#define GX_JBDATA_ROWS_ResultSet(C) \
  GX_NATIVE(C, getOrdernative, &IGXResultSet::GetOrder, (Out), Wrap<"com/tavoware/util/Order">) \
  GX_NATIVE(C, cancelOrdernative, &IGXResultSet::CancelOrder, (Com), Code) \
  GX_NATIVE(C, getStatusnative, &IGXResultSet::GetStatus, (Out), Value) \
  GX_NATIVE(C, getRowNumbernative, &IGXResultSet::GetRowNumber, (Out), Value) \
  GX_NATIVE(C, fetchNextnative, &IGXResultSet::FetchNext, (), Code) \
  GX_NATIVE(C, rowCountnative, &IGXResultSet::RowCount, (Out), Value) \
  GX_NATIVE(C, getNumColumnsnative, &IGXResultSet::GetNumColumns, (Out), Value) \
  GX_NATIVE(C, getValueBuffnative, &IGXResultSet::GetValueBuff, (Str, Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, getValueBuffByOrdnative, &IGXResultSet::GetValueBuffByOrd, (Int, Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, getValuePieceByOrdnative, &IGXResultSet::GetValuePieceByOrd, (Int, Out, Int, Out), Holder<"com/tavoware/types/getValuePieceByOrdIResultSet", Field<"piece", "com/tavoware/util/Buffer">, Field<"length">>) \
  GX_NATIVE(C, enumColumnsnative, &IGXResultSet::EnumColumns, (Out), Wrap<"com/tavoware/data/Column">) \
  GX_NATIVE(C, enumColumnResetnative, &IGXResultSet::EnumColumnReset, (), Code) \
  GX_NATIVE(C, getColumnnative, &IGXResultSet::GetColumn, (Str, Out), Wrap<"com/tavoware/data/Column">) \
  GX_NATIVE(C, getColumnByOrdnative, &IGXResultSet::GetColumnByOrd, (Int, Out), Wrap<"com/tavoware/data/Column">) \
  GX_NATIVE(C, getColumnOrdinalnative, &IGXResultSet::GetColumnOrdinal, (Str, Out), Value) \
  GX_NATIVE(C, getValueSizenative, &IGXResultSet::GetValueSize, (Int, Out), Value) \
  GX_NATIVE(C, closenative, &IGXResultSet::Close, (Int), Code) \
  GX_NATIVE(C, getValueIntnative, &IGXResultSet::GetValueInt, (Int, Out), Value) \
  GX_NATIVE(C, getValueDoublenative, &IGXResultSet::GetValueDouble, (Int, Out), Double) \
  GX_NATIVE(C, wasNullnative, &IGXResultSet::WasNull, (Int, Out), Flag) \
  GX_NATIVE(C, flushnative, &IGXResultSet::Flush, (), Code)
