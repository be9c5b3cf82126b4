// What the updatable rows write into the statements they compose and the
// one integer they read back: AppendValue puts a row value into an INSERT
// or UPDATE text, ExecuteWithInteger runs a statement that answers one
// integer (such as "select @@identity") on a command wrapper.
#pragma once

#include <string>

#include "gx/results.h"
#include "gx/value.h"
#include "syb_cda.h"

class GXSYB2Connection;

namespace syb2 {

// Appends what stands for `value` in a composed statement. A value the
// caller gave never enters the text: an integer (type 3), float (4),
// double (5), bytes (24), text (30) or date (100 date, 101 timestamp, 102
// time) appends the parameter name "@p<number>" and sets *bound, the
// caller then sends the value with ct_param under that name; a null (1),
// a byte block (65) or a long value that follows in pieces (103) appends
// NULL and clears *bound. Any other type appends nothing and answers
// 0x80240011; a null `out` or `bound` GXE_POINTER.
HRESULT AppendValue(std::string* out, const tagGXVAL& value, unsigned long number, bool* bound);

// `sql` as a language command on `cda`'s command, traced under `label`
// when the module traces, everything pending on the command cancelled
// before and after; *value is the first column of the last row, read as a
// 4-byte integer and widened (0 when there are no rows). 0; a null
// argument GXE_POINTER; no command, or a failed command, send, bind or
// results GXE_NOTAVAILABLE, the messages in the connection's error chain.
HRESULT ExecuteWithInteger(GXSYB2Connection* connection, gxsyb::GXCda* cda, const char* sql, long* value,
                           const char* label);

}  // namespace syb2
