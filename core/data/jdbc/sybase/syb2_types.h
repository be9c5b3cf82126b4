// The bind format of a result column: the format the driver's result sets
// bind a column of a described server format in. In a namespace of its own:
// the classic Sybase driver has a function of the same name with its own
// formats.
#pragma once

#include <ctpublic.h>

namespace syb2 {

// Scale, precision and maximum length (at most 65,535) copied, status,
// format and locale cleared, then by type: character types (0, 2, 4, 18)
// as null-terminated CS_CHAR_TYPE of the maximum length plus one, its
// precision that length; binary types (1, 3, 5, 19) as CS_BINARY_TYPE
// padded (format 2); integers and bit (6, 7, 8, 11) as a 4-byte
// CS_INT_TYPE; real, float, money and numerics (9, 10, 14-17) as an 8-byte
// CS_FLOAT_TYPE; both datetimes (12, 13) as CS_DATETIME_TYPE of their
// length. 0, or 13 for any other type (`to` then has only the copied
// fields).
int SQLFmtToCFmt(const CS_DATAFMT& from, CS_DATAFMT* to);

}  // namespace syb2
