// What the natives of libjbdata (com.tavoware.data) share: the interfaces
// of the classic data-access family that its rows ask for and pass, and the
// four error natives of the classes whose objects answer IGXError.
#pragma once

#include "gx/dataaccess.h"
#include "gx/jb_shape.h"
#include "gx/module.h"

#define GX_JB_PACKAGE data

GX_JB_INTERFACE(IGXModuleData);
GX_JB_INTERFACE(IGXBinderClient);
GX_JB_INTERFACE(IGXDataConn);
GX_JB_INTERFACE(IGXSequenceMgr);
GX_JB_INTERFACE(IGXSequence);
GX_JB_INTERFACE(IGXQuery);
GX_JB_INTERFACE(IGXPreparedQuery);
GX_JB_INTERFACE(IGXCallableStmt);
GX_JB_INTERFACE(IGXResultSet);
GX_JB_INTERFACE(IGXColumn);
GX_JB_INTERFACE(IGXTable);
GX_JB_INTERFACE(IGXTrans);
GX_JB_INTERFACE(IGXError);

using namespace gx::jb::shape;

// The error natives; the error code's buffer is `codeSize` bytes.
#define GX_JBDATA_ERROR_NATIVES(Class, codeSize)                                                    \
  GX_NATIVE(Class, getErrorCodenative, &IGXError::GetErrorCode, (Buf, Size), String<codeSize>)      \
  GX_NATIVE(Class, getErrorCodeNumnative, &IGXError::GetErrorCodeNum, (Out), Value)                 \
  GX_NATIVE(Class, getErrorMessagenative, &IGXError::GetErrorMessage, (Str, Buf, Size), String<256>) \
  GX_NATIVE(Class, getErrorFacilitynative, &IGXError::GetErrorFacility, (Buf, Size), String<256>)
