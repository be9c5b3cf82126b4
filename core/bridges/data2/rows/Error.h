// The natives of the operations of IGXError, IGXDBError, over the Java class C.
#pragma once

// Expands to the GX_NATIVE rows that tie Java error natives to C++ members. The code, number,
// message and facility rows name IGXError, the rest IGXDBError. Text rows pair Buf and Size with
// their own String size, from 512 for the error code down to 32 for the state.
#define GX_JBDATA2_ROWS_Error(C) \
  GX_NATIVE(C, getErrorCodenative, &IGXError::GetErrorCode, (Buf, Size), String<512>) \
  GX_NATIVE(C, getErrorCodeNumnative, &IGXError::GetErrorCodeNum, (Out), Value) \
  GX_NATIVE(C, getErrorMessagenative, &IGXError::GetErrorMessage, (Str, Buf, Size), String<256>) \
  GX_NATIVE(C, getErrorFacilitynative, &IGXError::GetErrorFacility, (Buf, Size), String<256>) \
  GX_NATIVE(C, getErrorSeveritynative, &IGXDBError::GetErrorSeverity, (Out), Value) \
  GX_NATIVE(C, getStatenative, &IGXDBError::GetState, (Buf, Size), String<32>) \
  GX_NATIVE(C, getNextErrornative, &IGXDBError::GetNextError, (), Code) \
  GX_NATIVE(C, setNextErrornative, &IGXDBError::SetNextError, (Int, Str, Str, Int), Code) \
  GX_NATIVE(C, getErrorCountnative, &IGXDBError::GetErrorCount, (Out), Value) \
  GX_NATIVE(C, clearnative, &IGXDBError::Clear, (), Code)
