// SQL text the Oracle driver rewrites before it parses a statement: the
// parameter markers numbered, and an ODBC call escape turned into an
// anonymous PL/SQL block. Shared with the JDBC-style Oracle driver.
#pragma once

#include <string>

#include "gx/types.h"

struct IGXValList;

// Numbers the markers of `text` (":name", "?" and "&name"; ':' before '=' is
// PL/SQL's assignment and stays): the n-th becomes ":n", and a new list
// under *markers keeps its text (at most 127 characters) under the key "n".
// Quoted texts, quoted names and comments are not read; the scan ends at a
// closing brace. Without markers no list is made and *markers stays as it
// was. 0; GXE_CF_POINTER for markers but no out-pointer; GXE_OUTOFMEMORY.
HRESULT ResolveORCLParams(std::string* text, IGXValList** markers);

// The end of a quoted text ('...', "...", a doubled quote inside) or a
// comment ("--" to the end of the line, "/* ... */") that starts at `i` of
// `text`, or `i` when none starts there.
size_t GXORCLSkipQuoted(const std::string& text, size_t i);

namespace orcl2 {

// The JDBC-style driver's form: every '?' becomes ":1", ":2" ... in order,
// and a new list under *params (released first when set) gets the text "?"
// under each number's key; a text without markers gets an empty list.
// Quoted texts, quoted names and comments are not read. 0; GXE_POINTER for a
// null argument; GXE_OUTOFMEMORY when the list cannot be made (*params null).
HRESULT ResolveORCLParams(std::string* text, IGXValList** params);

}  // namespace orcl2

// A call escape that starts the text, "{[? =] call name(args)}" (any case,
// blanks around), becomes "BEGIN [? :=] name(args);END;". A text without a
// brace, or whose first character is no brace, stays as it is (0).
// 0x80240001 for an escape without "call", without its closing brace, or
// with text after it.
HRESULT ODBCToORCLQuery(std::string* text);
