// The Oracle driver's value, type and date utilities: a request value as an
// OCI bind buffer and an output buffer back as a value, the maps between
// Oracle type codes and the system's, the 7-byte Oracle DATE, and the
// describe of one select-list item. Shared with the JDBC-style Oracle
// driver (an object library both link).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gx/dataaccess.h"
#include "gx/value.h"
#include "oci7.h"

// An OCI bind buffer made from a value: its external type, the bytes it
// sends, the room it gives a value written back, and its indicator.
struct GXORCLBind {
  std::vector<uint8_t> buffer;
  int32_t type = 0;        // external type (GXOCI_...); also the C type
  int32_t length = 0;      // bytes sent
  int32_t bufferSize = 0;  // room for a value written back
  int16_t indicator = 0;   // -1: a null
};

// The room of a text bind: the text and its terminator, and at least this.
constexpr int32_t GX_ORCL_TEXT_ROOM = 2000;

// By the value's type (the flag bits masked off):
//   0, 1         a null text (VARCHAR2, indicator -1)
//   2, 11, 18    INTEGER of 2 bytes;  3, 19 of 4 bytes;  17 of 1 byte
//   4, 5         FLOAT of 4 or 8 bytes
//   16           a one-character text
//   30 "{ts ...}" a DATE of 7 bytes (its fields in range, else 0x80240001)
//   30, 31       a text bound whole, with its terminator and room to grow
// 0x80240011 for any other type.
// `room`: the least room of a text (a value written back); 0 for a text
// only sent.
HRESULT SetParamVals(const tagGXVAL& value, GXORCLBind* out, int32_t room = GX_ORCL_TEXT_ROOM);

// An output buffer as a value: external types 1 and 5 give a text (up to
// `length` bytes, trailing blanks removed), 3 an integer (2 bytes: type 2,
// else type 3), 4 a double, 12 the DATE as "YYYY-MM-DD HH:MM:SS"; a null
// buffer a null value. Texts are allocated for the value (GXVALClear frees
// them). GXE_NOTAVAILABLE for any other type.
HRESULT GetParamVals(const uint8_t* buffer, int32_t length, int32_t type, tagGXVAL* value);

namespace orcl {

// Oracle type codes to the system's value kinds, the external types a
// column is fetched as, and JDBC type codes to Oracle's (0: none).
unsigned long SQLTypeToDBType(int type);
unsigned long SQLCTypeToDBType(int type);
int SQLTypeToSQLCType(int type);
int JDBCTypeToSQLType(int jdbcType);

// A fetched value converted in place: a 7-byte DATE (type 12, *length at
// least 7, the buffer at least 16 bytes) becomes a tagGXDATETIME and
// *length 16; types 1, 3, 4 and 23 stay as they are. 0x80240001 otherwise.
HRESULT SQLCDataToGXData(int type, uint8_t* buffer, unsigned int bufferSize, unsigned int* length);

}  // namespace orcl

// The 7-byte DATE of a "{ts 'yyyy-mm-dd hh:mm:ss'}" text (any case): 0,
// 0x80240001 without the closing brace, GXE_NOTAVAILABLE when the date does not
// parse or a field is out of range (years 0-9999).
HRESULT GXStringToORCLDate(const char* text, uint8_t date[7]);
// The JDBC-style driver's form: any text the date parser reads; only the
// date bytes (0-3) are written, the time bytes are left as they were. A
// text without a date (a time alone) gives year 0, January 1. 0; GXE_NOTAVAILABLE when the text does not parse
// or a date field is out of range (years 0-9999).
HRESULT GXStringToORCLDate2(const char* text, uint8_t date[7]);
// The 7-byte DATE of a date and time, and back. False for a field out of
// range (the date is left as it was).
bool GXORCLDateFromDateTime(const tagGXDATETIME& when, uint8_t date[7]);
inline tagGXDATETIME GXORCLDateToDateTime(const uint8_t date[7]) {
  auto less1 = [](uint8_t b) { return static_cast<int16_t>(b > 0 ? b - 1 : 0); };
  tagGXDATETIME d{};
  d.year = date[0] ? static_cast<int16_t>((date[0] - 100) * 100 + (date[1] - 100)) : 0;
  d.month = date[2];
  d.day = date[3];
  d.hour = less1(date[4]);
  d.minute = less1(date[5]);
  d.second = less1(date[6]);
  return d;
}

// One select-list item as odescr reports it, the type and size normalised:
// VARCHAR2, STRING and VARCHAR one byte more; CHAR reported as VARCHAR2, one
// byte more; NUMBER as FLOAT of 8 bytes (a scale of -127 as 0); LONG, LONG
// RAW and the long types size 0x7fffffff and precision 32767.
struct GXORCLColumnDesc {
  int32_t size = 0;
  int16_t type = 0;
  std::string name;
  int32_t displaySize = 0;
  int16_t precision = 0;
  int16_t scale = 0;
  int16_t nullable = 0;
};
// 0, or GXE_NOTAVAILABLE when odescr fails (past the last item: its code 1007 in
// the cursor).
HRESULT DSORCLDescribeColumn(cda_def* cursor, int32_t position, GXORCLColumnDesc* out);

namespace orcl2 {

// The JDBC-style driver's forms. The describe reports NUMBER (its scale
// -127 as 0) and CHAR as VARCHAR2 of one byte more, ROWID three bytes
// more, the long types as the classic form does. The fetch types: 1, 9 and
// 11 as text (1); 3 and 4 as FLOAT (4); 8, 12, 24 as themselves; 15 and 23
// as RAW (23); 0 for any other.
HRESULT DSORCLDescribeColumn(cda_def* cursor, int32_t position, GXORCLColumnDesc* out);
int SQLTypeToSQLCType(int type);

}  // namespace orcl2
