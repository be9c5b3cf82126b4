// Parameter replacement: ":name" in a section's SQL text becomes the value of
// that name (looked up as ":name", then "name") from the caller's list, as a
// SQL value that cannot change the statement:
//   integers (types 2, 3, 18, 19)   written as numbers
//   text inside a '...' literal     its single quotes doubled ("..." likewise)
//   text outside a literal          a quoted literal, quotes doubled; a value
//                                   that is itself a '...' literal stays one,
//                                   its inner quotes doubled
// A parameter without a usable value stays as written. Line ends become
// blanks, so the statement is one line.
#pragma once

#include <string>
#include <string_view>

#include "gx/results.h"

struct IGXValList;

// The statement for `sql`; 0x80240006 for a parameter name over
// GX_LQ_PARAM_NAME_MAX bytes or a value over 65535 bytes.
HRESULT GXReplaceQueryParams(std::string_view sql, IGXValList* values, std::string& out);
