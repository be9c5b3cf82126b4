// The Sybase drivers' maps of Client-Library data types (CS_CHAR_TYPE 0 to
// CS_VARBINARY_TYPE 19) and of the server's catalogue type numbers, and a
// Client-Library datetime as a date record.
#pragma once

#include <ctpublic.h>

#include <cstdint>

#include "gx/dataaccess.h"

// The value kind a column of Client-Library type `type` is read as: 7
// text (0, 2, 4, 18), 1 bytes (1, 3, 5, 19), 6 integer (6, 7, 8, 11), 5
// double (9, 10, 14-17), 2 date and time (12, 13), 0 for any other.
int SQLTypeToDBType(int type);
// The Client-Library type a column of `type` is held in: 0 (character), 1
// (binary), 6, 7 and 8 (integers; bit as 8), 9 and 10 (real; money and
// numerics as 10 but real, money4 as 9), 12 (both datetimes); 0 for any
// other.
int SQLTypeToSQLCType(int type);
// The value kind of a held type: 0 -> 7, 1 -> 1, 10 -> 5, 12 -> 2, 20 -> 6,
// any other 0.
int SQLCTypeToDBType(int heldType);
// The JDBC type of a server catalogue type number (syscolumns.type): 34
// LONGVARBINARY -4, 35 LONGVARCHAR -1, 37 VARBINARY -3, 38 and 56 INTEGER
// 4, 39 VARCHAR 12, 45 BINARY -2, 47 CHAR 1, 48 TINYINT -6, 50 BIT -7, 52
// SMALLINT 5, 55, 60, 106, 110 and 122 DECIMAL 3, 58, 61 and 111 TIMESTAMP
// 93, 59 REAL 7, 62 and 109 FLOAT 6, 63 and 108 NUMERIC 2; 0 for any other.
long ConvertSybaseToJDBCType(long serverType);

// A datetime held as C type 12 in `data` (room *length, at least 16)
// replaced by a tagGXDATETIME (year, month from 1, day, hour, minute,
// second, millisecond; negative parts 0); types 0, 1, 8 and 10 stay as they
// are. It is cracked in the connection's context, or in `fallback` without
// a connection. 0; 0x80240001 for another type or too little room;
// GXE_NOTAVAILABLE when the context cannot be read or the value cracked.
HRESULT SQLCDataToGXData(CS_CONNECTION* connection, CS_CONTEXT* fallback, int cType, uint8_t* data,
                         unsigned int* length);
// A datetime as a date record, cracked in `context` (all fields 0 for the
// zero datetime). 0, or GXE_NOTAVAILABLE.
HRESULT GXSYBCrackDateTime(CS_CONTEXT* context, const CS_DATETIME& when, tagGXDATETIME* out);
