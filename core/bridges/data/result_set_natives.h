// The natives of com.tavoware.data.ResultSet with a form of their own.
#pragma once

#include <jni.h>

#include "jx_handles.h"

namespace gx::jb::data {

// MoveTo for a row of 1 or more: its code; -1 for a lower row (nothing is
// called) and for an object without IGXResultSet.
jint MoveTonative(Hcom_tavoware_types_COM* object, jint row);

// The binary value of a column, in an array of the column's size (at most
// 65536 bytes; 65536 when the column cannot be had); bytes the value does
// not fill are 0. Null when the operation fails.
jbyteArray GetValueBinarynative(Hcom_tavoware_types_COM* object, jint ordinal);

}  // namespace gx::jb::data
