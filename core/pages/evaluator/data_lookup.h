// GXEvalGetData: resolves a value name against the data object of an
// evaluation. "node.column" reads a column of a node of a hierarchical result
// set; a plain name a column of a result set (or, when it starts with a
// digit and no column has that name, the column at that 1-based ordinal), a
// value of template data, or a value of a value list.
#pragma once

#include <cstddef>

#include "gx/eval.h"
#include "gx/value.h"

// Size of the area a fetched number or date lands in.
constexpr size_t kGXEvalValueArea = 100;

// `name` is a text value (type 30) or a buffer object (type 13). Text comes
// back as *buffer (one reference, type 7); numbers and dates in `area`. Every
// out value starts at 0. GXE_NOTAVAILABLE for an empty name, a null data
// object, a missing column or value, or a value of no formattable type.
HRESULT GXEvalGetData(const tagGXVAL* name, IGXObject* data, IGXBuffer** buffer, unsigned char* area,
                      unsigned long areaSize, tagGXDBTYPE* type, unsigned long* precision,
                      unsigned long* scale, unsigned long* size);
