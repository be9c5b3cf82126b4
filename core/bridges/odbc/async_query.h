// DSODBCAsync.asyncQuerynative. The driver writes the result set of an
// asynchronous query into the place it is given later, from a thread of its
// own, before it completes the order; a place on the native's stack would be
// written after the native returned. The native gives the driver a small
// counted result set of its own instead (owner and place), which answers
// 0x80160001 until the order is complete and then forwards to the driver's
// result set, and wraps it at once in the holder's ResultSet field (the
// order in its Order field).
#pragma once

#include <jni.h>

#include "jx_handles.h"

namespace gx::jb::odbc {

jobject AsyncQuerynative(Hcom_tavoware_types_COM* object, jint flags, jobject query, jobject connProps,
                         jobject parameters, jobject owner);

}  // namespace gx::jb::odbc
