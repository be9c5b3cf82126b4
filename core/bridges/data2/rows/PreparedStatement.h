// The natives of the operations of IGXDBPreparedStatement, over the Java class C.
#pragma once

// Expands to the rows that set a statement's parameters by number, one setter per type, and that
// feed blob data piece by piece. All rows answer with a Code except getBlobColumn, which reads a
// Value. Rows that take Bytes with a separate length are checked by SizeWithin, whose indexes
// count from zero: <1, 2> fits (Int, Bytes, Int), <0, 1> fits (Bytes, Int). The two stream setters
// take only numbers, no data. Keep the backslash on each row but the last, or the macro ends
// early.
#define GX_JBDATA2_ROWS_PreparedStatement(C) \
  GX_NATIVE(C, setNullnative, &IGXDBPreparedStatement::SetNull, (Int, Int), Code) \
  GX_NATIVE(C, setBooleannative, &IGXDBPreparedStatement::SetBoolean, (Int, Bool), Code) \
  GX_NATIVE(C, setBytenative, &IGXDBPreparedStatement::SetByte, (Int, Byte), Code) \
  GX_NATIVE(C, setShortnative, &IGXDBPreparedStatement::SetShort, (Int, Short), Code) \
  GX_NATIVE(C, setIntnative, &IGXDBPreparedStatement::SetInt, (Int, Int), Code) \
  GX_NATIVE(C, setLongnative, &IGXDBPreparedStatement::SetLong, (Int, Long), Code) \
  GX_NATIVE(C, setFloatnative, &IGXDBPreparedStatement::SetFloat, (Int, Flt), Code) \
  GX_NATIVE(C, setDoublenative, &IGXDBPreparedStatement::SetDouble, (Int, Dbl), Code) \
  GX_NATIVE(C, setStringnative, &IGXDBPreparedStatement::SetString, (Int, Str), Code) \
  GX_NATIVE_CHECKED(C, setBytesnative, &IGXDBPreparedStatement::SetBytes, (Int, Bytes, Int), (SizeWithin<1, 2>), Code) \
  GX_NATIVE(C, setDatenative, &IGXDBPreparedStatement::SetDate, (Int, Rec), Code) \
  GX_NATIVE(C, setTimenative, &IGXDBPreparedStatement::SetTime, (Int, Rec), Code) \
  GX_NATIVE(C, setTimestampnative, &IGXDBPreparedStatement::SetTimestamp, (Int, Rec), Code) \
  GX_NATIVE(C, setAsciiStreamnative, &IGXDBPreparedStatement::SetAsciiStream, (Int, Int), Code) \
  GX_NATIVE(C, setBinaryStreamnative, &IGXDBPreparedStatement::SetBinaryStream, (Int, Int), Code) \
  GX_NATIVE(C, clearParametersnative, &IGXDBPreparedStatement::ClearParameters, (), Code) \
  GX_NATIVE(C, getBlobColumnnative, &IGXDBPreparedStatement::GetBlobColumn, (Out), Value) \
  GX_NATIVE_CHECKED(C, updateBlobPiecenative, &IGXDBPreparedStatement::UpdateBlobPiece, (Bytes, Int), (SizeWithin<0, 1>), Code)
