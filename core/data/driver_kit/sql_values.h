// SQL text and value utilities for the drivers that write values into SQL
// text: the literal of one column value in a database's dialect
// (AppendValue, EscapeQuotes), a keyword overwritten in generated SQL
// (ReplaceKeyword), and an ODBC date, time or time stamp structure turned
// into a tagGXDATETIME (SQLCDataToGXData).
//
// Binding stays the first choice wherever the client library binds: a
// driver that binds every value leaves these to its tests and to what it
// must write as text. The literal forms are safe for any value: a quote is
// doubled for every database (a quote left single would end the literal),
// and a text holding a NUL byte is refused (no database reads past it the
// same way).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "gx/dataaccess.h"

// The database behind a connection, from its DBMS name.
enum GXDbmsKind : int32_t {
  GX_DBMS_UNKNOWN = 0,
  GX_DBMS_ORACLE = 1,
  GX_DBMS_INGRES = 2,
  GX_DBMS_INFORMIX = 3,
  GX_DBMS_SYBASE = 4,
  GX_DBMS_ACCESS = 5,
  GX_DBMS_SQLSERVER = 6,
  GX_DBMS_DB2 = 7,
};

// SQL type codes (ODBC's).
enum : int {
  GX_SQL_BIT = -7,
  GX_SQL_TINYINT = -6,
  GX_SQL_BIGINT = -5,
  GX_SQL_LONGVARBINARY = -4,
  GX_SQL_VARBINARY = -3,
  GX_SQL_BINARY = -2,
  GX_SQL_LONGVARCHAR = -1,
  GX_SQL_CHAR = 1,
  GX_SQL_NUMERIC = 2,
  GX_SQL_DECIMAL = 3,
  GX_SQL_INTEGER = 4,
  GX_SQL_SMALLINT = 5,
  GX_SQL_FLOAT = 6,
  GX_SQL_REAL = 7,
  GX_SQL_DOUBLE = 8,
  GX_SQL_DATE = 9,
  GX_SQL_TIME = 10,
  GX_SQL_TIMESTAMP = 11,
  GX_SQL_VARCHAR = 12,
};

// Lengths of AppendValue besides a byte count.
constexpr long GX_VALUE_NULL = -1;   // writes NULL, whatever the type
constexpr long GX_VALUE_EMPTY = -2;  // an empty text: two quotes

constexpr HRESULT GXE_VALUE_RANGE = 0x80240001;    // a date field out of its range, a short buffer
constexpr HRESULT GXE_VALUE_NOTYPE = 0x80240011;   // a type that has no literal here

// `text` with every `quote` doubled.
std::string EscapeQuotes(std::string_view text, char quote);

// Overwrites each occurrence of `keyword` (compared without regard to case)
// outside quoted literals with `replacement`, padded with blanks: the text
// keeps its length. GXE_NOTAVAILABLE without a text; 0x80240011 for a
// replacement longer than the keyword (nothing changed).
HRESULT ReplaceKeyword(std::string* text, std::string_view keyword, std::string_view replacement);

// Appends the literal of one value of SQL type `sqlType`:
//   BIT, TINYINT, SMALLINT, INTEGER    the 32-bit integer at data, "%d"
//   LONGVARCHAR, LONGVARBINARY         "?" (the value travels as long data)
//   BINARY, VARBINARY                  Oracle: HEXTORAW('..'), others 0x..
//   CHAR, VARCHAR                      quoted, each quote doubled
//   NUMERIC ... DOUBLE                 "%f" of a 2-byte or 4-byte unsigned
//                                      number, else of the 8-byte double
//   DATE, TIME, TIMESTAMP              a tagGXDATETIME at data, in the form
//                                      of the database (Oracle TO_DATE,
//                                      Access quoted, others escapes)
// GXE_NOTAVAILABLE for a text holding a NUL or missing data; 0x80240001 for a
// date field out of its range (year 0-9999, month 1-12, day 1-31, hour
// 0-23, minute and second 0-59, millisecond 0-999); 0x80240011 for any
// other type. Nothing is appended on a failure.
HRESULT AppendValue(std::string* out, int sqlType, const void* data, long length, int32_t dbmsKind,
                    char quote);

// ODBC C types read by SQLCDataToGXData.
enum : short {
  GX_C_CHAR = 1,
  GX_C_LONG = 4,
  GX_C_DOUBLE = 8,
  GX_C_DATE = 9,
  GX_C_TIME = 10,
  GX_C_TIMESTAMP = 11,
  GX_C_BINARY = -2,
  GX_C_SLONG = -16,
  GX_C_TYPE_DATE = 91,
  GX_C_TYPE_TIME = 92,
  GX_C_TYPE_TIMESTAMP = 93,
};

// An ODBC date, time or time stamp structure in `data` replaced in place by
// a tagGXDATETIME (the fields it lacks -1, the zone -1); *length is the room
// in data on entry (at least 16) and 16 on return. Character, integer,
// double and binary data stay as they are (0). 0x80240001 for a short
// buffer or any other C type.
HRESULT SQLCDataToGXData(short cType, unsigned char* data, unsigned int* length);
