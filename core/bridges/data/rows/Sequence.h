// The rows of com.tavoware.data.Sequence (IGXSequence), over the Java class C.
#pragma once

#define GX_JBDATA_ROWS_Sequence(C) \
  GX_NATIVE(C, getNextnative, &IGXSequence::GetNext, (Out), Value) \
  GX_NATIVE(C, getCurrentnative, &IGXSequence::GetCurrent, (Out), Value) \
  GX_NATIVE(C, dropnative, &IGXSequence::Drop, (), Code)
