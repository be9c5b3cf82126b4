// Column formats from the types that columns were declared with.
#pragma once

#include <ctpublic.h>

#include <string_view>

namespace gxct {

// Sets datatype, maxlength, precision and scale from a declared type such
// as "varchar(30)" or "numeric(10,2)"; false for a type outside 0-19.
// Text and image columns report the connection's text size as length.
bool FormatFromDeclaredType(std::string_view declared, CS_INT textsize, CS_DATAFMT& fmt);

// The format of a computed column, from the storage class of its first value
// (SQLITE_INTEGER, ...; 0 when there is no row) and that value's length.
void FormatFromValue(int storage_class, int length, CS_DATAFMT& fmt);

}  // namespace gxct
