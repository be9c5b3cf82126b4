// The rows of com.tavoware.data.Table (IGXTable), over the Java class C.
#pragma once

// The numbers in the checks are positions in the row's parameter list, counted from 0.
// LengthWithin<1, 2> holds the length at 2 against the text at 1; in setVal position 0 is the
// column name, so the value is still at 1. RangeWithin<1, 2, 3> takes data, offset and length:
// with 12 bytes, offset 4 and length 8 pass, while 4 and 9 reach 13 and are answered with
// GXE_NOTAVAILABLE, without calling the table. A parameter added in front moves these positions,
// so the check must change with it. The parentheses around a check keep its comma from splitting
// the macro's arguments.
#define GX_JBDATA_ROWS_Table(C) \
  GX_NATIVE(C, getDataConnnative, &IGXTable::GetDataConn, (Out), Wrap<"com/tavoware/data/DataConn">) \
  GX_NATIVE(C, getNamenative, &IGXTable::GetName, (Buf, Size), String<256>) \
  GX_NATIVE(C, enumColumnsnative, &IGXTable::EnumColumns, (Out), Wrap<"com/tavoware/data/Column">) \
  GX_NATIVE(C, enumColumnResetnative, &IGXTable::EnumColumnReset, (), Code) \
  GX_NATIVE(C, getNumColumnsnative, &IGXTable::GetNumColumns, (Out), Value) \
  GX_NATIVE(C, getColumnnative, &IGXTable::GetColumn, (Str, Out), Wrap<"com/tavoware/data/Column">) \
  GX_NATIVE(C, getColumnByOrdnative, &IGXTable::GetColumnByOrd, (Int, Out), Wrap<"com/tavoware/data/Column">) \
  GX_NATIVE(C, getColumnOrdinalnative, &IGXTable::GetColumnOrdinal, (Str, Out), Value) \
  GX_NATIVE_CHECKED(C, setValByOrdnative, &IGXTable::SetValByOrd, (Int, Str, Int), (LengthWithin<1, 2>), Code) \
  GX_NATIVE_CHECKED(C, setValnative, &IGXTable::SetVal, (Str, Str, Int), (LengthWithin<1, 2>), Code) \
  GX_NATIVE(C, setValPieceByOrdnative, &IGXTable::SetValPieceByOrd, (Int, Com, Int), Code) \
  GX_NATIVE(C, allocRownative, &IGXTable::AllocRow, (), Code) \
  GX_NATIVE(C, addRownative, &IGXTable::AddRow, (Int, Com), Code) \
  GX_NATIVE(C, updateRownative, &IGXTable::UpdateRow, (Int, Str, Com), Code) \
  GX_NATIVE(C, deleteRownative, &IGXTable::DeleteRow, (Int, Str, Com), Code) \
  GX_NATIVE(C, getTypenative, &IGXTable::GetType, (Out), Value) \
  GX_NATIVE(C, setValueStringnative, &IGXTable::SetValueString, (Int, Str), Code) \
  GX_NATIVE(C, setValueIntnative, &IGXTable::SetValueInt, (Int, Int), Code) \
  GX_NATIVE(C, setValueDoublenative, &IGXTable::SetValueDouble, (Int, Dbl), Code) \
  GX_NATIVE(C, setValueDateStringnative, &IGXTable::SetValueDateString, (Int, Str), Code) \
  GX_NATIVE_CHECKED(C, setValueTextnative, &IGXTable::SetValueText, (Int, Str, Int, Int), (RangeWithin<1, 2, 3>), Code) \
  GX_NATIVE_CHECKED(C, setValueTextPiecenative, &IGXTable::SetValueTextPiece, (Int, Str, Int, Int), (RangeWithin<1, 2, 3>), Code) \
  GX_NATIVE_CHECKED(C, setValueBinarynative, &IGXTable::SetValueBinary, (Int, Bytes, Int, Int), (RangeWithin<1, 2, 3>), Code) \
  GX_NATIVE_CHECKED(C, setValueBinaryPiecenative, &IGXTable::SetValueBinaryPiece, (Int, Bytes, Int, Int), (RangeWithin<1, 2, 3>), Code)
