// Named parameters of an SQL text turned into ODBC markers, for both ODBC
// drivers: ":name", "&name" and "?" each become "?", and the markers as
// written are listed in order of appearance.
#pragma once

#include <string>

#include "gx/value.h"

// The longest marker kept in the list (a longer one is cut).
constexpr size_t GX_PARAM_MARKER_CHARS = 127;

// Replaces every parameter marker of `text` by "?" and lists the markers as
// written under "1", "2" ... in *names (null when there is none). A name is
// letters, digits and '_'; a ':' or '&' with no name after it stays as it
// is. Left alone: quoted literals and identifiers ('...', "..."), "::" casts,
// and comments ("--" to the end of the line, "/* ... */"). 0; GXE_CF_POINTER for
// a null list pointer; GXE_OUTOFMEMORY when the list cannot be made.
HRESULT ResolveODBCParams(std::string* text, IGXValList** names);

// The end of the quoted text ('...' or "...", a doubled quote inside it) or
// the comment ("--" to the end of the line, "/* ... */") that starts at
// offset `i` of `text`, or `i` when none starts there. The drivers' marker
// rewrites pass over what it spans.
size_t GXSkipSqlLiteral(const std::string& text, size_t i);
