// The natives of the operations of IGXDBCallableStatement, over the Java class C.
#pragma once

#define GX_JBDATA2_ROWS_CallableStatement(C) \
  GX_NATIVE(C, registerOutParameternative, &IGXDBCallableStatement::RegisterOutParameter, (Int, Int, Int), Code) \
  GX_NATIVE(C, wasNullnative, &IGXDBCallableStatement::WasNull, (Out), Flag) \
  GX_NATIVE(C, getStringnative, &IGXDBCallableStatement::GetString, (Int, Buf, Size), String<2000>) \
  GX_NATIVE(C, getBooleannative, &IGXDBCallableStatement::GetBoolean, (Int, Out), Flag) \
  GX_NATIVE(C, getBytenative, &IGXDBCallableStatement::GetByte, (Int, Out), ByteValue) \
  GX_NATIVE(C, getShortnative, &IGXDBCallableStatement::GetShort, (Int, Out), ShortValue) \
  GX_NATIVE(C, getIntnative, &IGXDBCallableStatement::GetInt, (Int, Out), Value) \
  GX_NATIVE(C, getLongnative, &IGXDBCallableStatement::GetLong, (Int, Out), LongValue) \
  GX_NATIVE(C, getFloatnative, &IGXDBCallableStatement::GetFloat, (Int, Out), Float) \
  GX_NATIVE(C, getDoublenative, &IGXDBCallableStatement::GetDouble, (Int, Out), Double) \
  GX_NATIVE(C, getBytesnative, &IGXDBCallableStatement::GetBytes, (Int, Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, getDatenative, &IGXDBCallableStatement::GetDate, (Int, Out), Record) \
  GX_NATIVE(C, getTimenative, &IGXDBCallableStatement::GetTime, (Int, Out), Record) \
  GX_NATIVE(C, getTimestampnative, &IGXDBCallableStatement::GetTimestamp, (Int, Out), Record)
