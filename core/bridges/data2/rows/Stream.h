// The natives of the operations of IGXDBStream, over the Java class C.
#pragma once

#define GX_JBDATA2_ROWS_Stream(C) \
  GX_NATIVE(C, closenative, &IGXDBStream::Close, (), Code) \
  GX_NATIVE(C, getBuffernative, &IGXDBStream::GetBuffer, (Out), Wrap<"com/tavoware/util/Buffer">) \
  GX_NATIVE(C, getTypenative, &IGXDBStream::GetType, (Out), Value)
