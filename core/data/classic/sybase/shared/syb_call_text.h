// The Sybase drivers' statement rewrites: markers rewritten for dynamic
// statements ("?") and procedure texts ("@Pn"), and the call escape split
// into a procedure and its arguments. Quoted texts are not read (nor the
// comments of a procedure text).
#pragma once

#include <cstdint>
#include <string>

#include "gx/dataaccess.h"
#include "gx/value.h"
#include "syb_shared.h"

// The markers of a dynamic statement or a procedure text, in the order they
// stand ("?", or ':' with a name), each replaced by "?" (ResolveSYBParams)
// or "@P<n>" (ResolveSYBProcParams) and listed as written under "<n>" in
// *markers (none made without markers). Quoted texts and comments ("--" to
// the end of the line, "/* ... */") are not read; a ':' without a name
// stays. 0; GXE_CF_POINTER for markers and no out-pointer; GXE_OUTOFMEMORY.
HRESULT ResolveSYBParams(std::string* text, IGXValList** markers);
HRESULT ResolveSYBProcParams(std::string* text, IGXValList** markers);

// A call escape "{[?= | :ret =] call name(args)}": for a statement to send
// (`forExec`) the text becomes " exec name args"; else the procedure name
// alone, its arguments split by ResolveParamList (counted from 1 after a
// "?" return). *returnName gets "1" for "?", the marker for ":ret". A text
// without "{" or without "call" stays as it is. 0; 0x80240001 for a name
// that ends in neither "(" nor "}"; the splitter's failures.
HRESULT ResolveSYBCallableStatement(std::string* text, IGXValList** markers, IGXValList** literals, bool forExec,
                                    uint16_t positions[GX_SYB_MAX_MARKERS + 1], std::string* returnName);

