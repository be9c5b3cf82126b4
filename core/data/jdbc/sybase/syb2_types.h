// The bind format of a result column: the format the driver's result sets
// bind a column of a described server format in. In a namespace of its own:
// the classic Sybase driver has a function of the same name with its own
// formats.
#pragma once

#include <ctpublic.h>

#include <string>
#include <vector>

#include "gx/types.h"

namespace gxsyb {
class GXCda;
}

namespace syb2 {

// One column of a result as the describe found it: its name (the position
// as text for an unnamed one, such as an expression), the server's format,
// the format it is bound in, and what the result set needs to know of it.
struct GXSYB2Column {
  std::string name;
  CS_DATAFMT server{};
  CS_DATAFMT bind{};
  int kind = 0;           // SQLTypeToDBType of the server type (7 for a type bound as text)
  bool identity = false;  // status bit 0x8000
  bool longData = false;  // TEXT or IMAGE: read in pieces, never bound
};

// The columns of the current result of `cda` (columns[0] is the first).
// A type without a bind format is bound as text of its length. A name
// that two columns share stays the first one's: the later column keeps it
// too but `*duplicate` (when given) gets the name. 0; GXE_NOTAVAILABLE when the
// describe failed (logged through the command's host).
HRESULT DescribeColumns(gxsyb::GXCda& cda, std::vector<GXSYB2Column>* columns, std::string* duplicate = nullptr);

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

// The CS_DATETIME of a civil date and time: days from 1900-01-01 and the
// time of day in 1/300 s ticks, rounded. False (nothing written) for a
// field out of range: a year outside 1753-9999, a month outside 1-12, a day
// the month does not have, an hour outside 0-23, a minute or second
// outside 0-59, milliseconds outside 0-999.
bool MakeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                  CS_DATETIME* out);

}  // namespace syb2
