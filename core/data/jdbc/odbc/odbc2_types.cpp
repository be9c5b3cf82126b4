/*
 * Translates between the driver's tagged values and what ODBC calls take and return. On the way
 * in, a value type and DBMS kind become the binding of a parameter; on the way out, a fetched
 * buffer and its C type become a value again. The lookups by JDBC code all read one constant
 * table, which the reverse lookup from an SQL type searches as well after its own special cases.
 * No function keeps state between calls, so they may be called in any order.
 */
#include "odbc2_types.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "driver_kit/sql_values.h"
#include "gx/data2.h"

namespace {

// strncpy leaves no terminator when the text fills the buffer, hence the write to the last byte:
// "abcdef" into a size of 4 gives "abc". `size` must be at least 1.
void Copy(const char* text, char* out, unsigned long size) {
  std::strncpy(out, text, size - 1);
  out[size - 1] = 0;
}

void ReadLogin(IGXValList* props, const char* name, char* out, unsigned long size) {
  uint16_t type = 0;
  GXVALUE value{};
  // Emptied before the lookup, so that a missing entry or a type not handled below still leaves a
  // valid empty text.
  out[0] = 0;
  if (GXGetValList(props, name, &type, &value) != GX_OK) return;
  switch (type & GXVT_TYPEMASK) {
    case GXVT_STR:
    case GXVT_STR2: Copy(value.pstrVal ? value.pstrVal : "", out, size); break;
    case GXVT_I2: Copy(std::to_string(value.iVal).c_str(), out, size); break;
    case GXVT_I4: Copy(std::to_string(value.lVal).c_str(), out, size); break;
    case GXVT_UI2: Copy(std::to_string(value.uiVal).c_str(), out, size); break;
    case GXVT_UI4: Copy(std::to_string(value.ulVal).c_str(), out, size); break;
    default: break;
  }
}

// The copy is made with new[] and belongs to *out afterwards. When memory runs out, *out is not
// touched here.
HRESULT Text(tagGXVAL* out, const std::string& text) {
  char* copy = new (std::nothrow) char[text.size() + 1];
  if (!copy) return GXE_OUTOFMEMORY;
  std::memcpy(copy, text.c_str(), text.size() + 1);
  out->vt = GXVT_STR;
  out->pstrVal = copy;
  return GX_OK;
}

// The remainders bound each field instead of refusing it, so a month of 13 is written as 00. A
// time alone, 13:05:09, comes out as "0000-00-00 13:05:09".
std::string DateText(int year, int month, int day, int hour, int minute, int second) {
  char text[64];
  std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d", year % 9999, month % 13, day % 32,
                hour % 24, minute % 60, second % 60);
  return text;
}

}  // namespace

HRESULT ODBCConnectInfo(IGXValList* props, char* dsn, unsigned long dsnSize, char* db, unsigned long dbSize,
                        char* user, unsigned long userSize, char* password, unsigned long passwordSize) {
  // Everything is checked before the first read, so either all four buffers are filled or none. A
  // size of 0 must not get through: Copy would compute size - 1 on an unsigned 0 and write far
  // outside the buffer.
  if (!props || !dsn || !db || !user || !password || !dsnSize || !dbSize || !userSize || !passwordSize)
    return GXE_POINTER;
  ReadLogin(props, "DSN", dsn, dsnSize);
  ReadLogin(props, "DB", db, dbSize);
  ReadLogin(props, "USER", user, userSize);
  ReadLogin(props, "PSWD", password, passwordSize);
  return GX_OK;
}

// `dataLength` is also an input: for a text it must already hold the length. The unnamed char
// argument has no effect.
HRESULT SetParamVals(unsigned long valueType, SQLSMALLINT* cType, SQLSMALLINT* sqlType, SQLLEN* bufferLength,
                     SQLLEN* dataLength, SQLULEN* columnSize, SQLSMALLINT* scale, char, unsigned long dbmsKind,
                     unsigned long db2VersionKind) {
  if (!cType || !sqlType || !bufferLength || !dataLength || !columnSize || !scale) return GXE_POINTER;
  *scale = 0;
  // Takes the column size ahead of the two lengths, which is not the order of the outer parameter
  // list; mind this when adding a case.
  auto set = [&](SQLSMALLINT c, SQLSMALLINT s, SQLULEN column, SQLLEN buffer, SQLLEN data) {
    *cType = c;
    *sqlType = s;
    *columnSize = column;
    *bufferLength = buffer;
    *dataLength = data;
    return GX_OK;
  };
  switch (valueType) {
    case GXVT_EMPTY:
    case GXVT_NULL:
      // On SQL Server the caller must have set both types beforehand, since only the sizes are
      // written.
      if (dbmsKind != GX_DBMS_SQLSERVER) {
        *cType = SQL_C_CHAR;
        *sqlType = SQL_CHAR;
      }
      *columnSize = 0;
      *bufferLength = SQL_NULL_DATA;
      *dataLength = SQL_NULL_DATA;
      return GX_OK;
    case GXVT_I2: return set(SQL_C_SHORT, SQL_SMALLINT, 0, 2, 2);
    case GXVT_I4:
      // On Oracle the buffer bound for a 4-byte integer has to hold an 8-byte double, so the
      // caller must convert the number and not just pass its address.
      if (dbmsKind == GX_DBMS_ORACLE) return set(SQL_C_DOUBLE, SQL_FLOAT, 0, 8, 8);
      return set(SQL_C_LONG, SQL_INTEGER, 4, 4, 4);
    case GXVT_R4: return set(SQL_C_FLOAT, SQL_FLOAT, 0, 4, 4);
    case GXVT_R8: return set(SQL_C_DOUBLE, SQL_FLOAT, 0, 8, 8);
    case GXVT_BOOL: return set(SQL_C_LONG, SQL_INTEGER, 0, 4, 4);
    case GXVT_I1: return set(SQL_C_CHAR, SQL_CHAR, 1, 1, 1);
    case GXVT_UI1:
      // One byte is bound as such only on Informix; elsewhere it is widened to a 2-byte short, and
      // the bound buffer must be that wide.
      if (dbmsKind == GX_DBMS_INFORMIX) return set(SQL_C_BINARY, SQL_LONGVARBINARY, 0, 1, 1);
      return set(SQL_C_SHORT, SQL_SMALLINT, 0, 2, 2);
    case GXVT_UI2: return set(SQL_C_SHORT, SQL_SMALLINT, 4, 4, 4);
    case GXVT_UI4: return set(SQL_C_LONG, SQL_INTEGER, 4, 4, 4);
    case GXVT_STR:
    case GXVT_STR2:
      // The increment comes before the call reads *dataLength, so a text of length 5 is bound with
      // 6. The column and buffer sizes stay at 2000 whatever the length.
      if (dbmsKind == GX_DBMS_DB2 && db2VersionKind == 7) ++*dataLength;
      return set(SQL_C_CHAR, SQL_VARCHAR, 2000, 2000, *dataLength);
    case GXVT_BLOB: return set(SQL_C_BINARY, SQL_BINARY, 0, 112, 112);
    // The value types that kJdbcTypes gives to dates, timestamps and times: they are bound as 64
    // bytes of text, although they are fetched as ODBC structures.
    case 100:
    case 101:
    case 102: return set(SQL_C_CHAR, SQL_CHAR, 64, 64, 64);
    case 66: return GX_OK;
    default: return GXE_CF_FAIL;
  }
}

HRESULT GetParamVals(unsigned char** data, SQLLEN length, SQLSMALLINT cType, tagGXVAL* out) {
  if (!data || !*data || !out) return GXE_POINTER;
  *out = tagGXVAL{};
  // Must precede the cast below, which would turn -1 into a huge size.
  if (length < 0) {
    out->vt = GXVT_NULL;
    return GX_OK;
  }
  const size_t n = static_cast<size_t>(length);
  // Copies into the start of the value's storage; no size passed is above the 8 bytes of dblVal.
  // As *out was cleared first, a short buffer leaves the remaining bytes zero: a SQL_C_LONG of
  // length 2 fills two bytes of four.
  auto number = [&](uint16_t type, size_t size) {
    out->vt = type;
    std::memcpy(&out->dblVal, *data, n < size ? n : size);
    return GX_OK;
  };
  switch (cType) {
    case SQL_C_TINYINT: return number(GXVT_UI1, 1);
    case SQL_C_LONG: return number(GXVT_I4, 4);
    case SQL_C_SHORT: return number(GXVT_I2, 2);
    case SQL_C_FLOAT: return number(GXVT_R4, 4);
    case SQL_C_DOUBLE: return number(GXVT_R8, 8);
    // strnlen ends the text at the first zero byte or at `n`, so a buffer without a terminator is
    // not read past its length: 10 bytes starting "abc" and a zero give "abc".
    case SQL_C_CHAR: return Text(out, std::string(reinterpret_cast<const char*>(*data), strnlen(reinterpret_cast<const char*>(*data), n)));
    case SQL_C_DATE: {
      DATE_STRUCT d;
      // The length is tested before the copy, and the copy into a local structure avoids reading
      // through a pointer that may not be aligned for it.
      if (n < sizeof d) return GXE_NOTAVAILABLE;
      std::memcpy(&d, *data, sizeof d);
      return Text(out, DateText(d.year, d.month, d.day, 0, 0, 0));
    }
    case SQL_C_TIME: {
      TIME_STRUCT t;
      if (n < sizeof t) return GXE_NOTAVAILABLE;
      std::memcpy(&t, *data, sizeof t);
      return Text(out, DateText(0, 0, 0, t.hour, t.minute, t.second));
    }
    // The timestamp's fraction is dropped; the text ends with the seconds.
    case SQL_C_TIMESTAMP: {
      TIMESTAMP_STRUCT ts;
      if (n < sizeof ts) return GXE_NOTAVAILABLE;
      std::memcpy(&ts, *data, sizeof ts);
      return Text(out, DateText(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second));
    }
    default: return GXE_NOTAVAILABLE;
  }
}

namespace {

// One row serves the lookups in both directions. Its columns are independent: SMALLINT binds as
// SQL_C_LONG but reads as GXVT_I2.
struct JdbcRow {
  unsigned long jdbc;
  SQLSMALLINT cType;
  unsigned long valueType;
  unsigned long maxSize;
  SQLSMALLINT sqlType;  // the ODBC SQL type reported as this JDBC code
};

// Searches return the first match, so a new row needs a JDBC code and an SQL type that no earlier
// row has.
constexpr JdbcRow kJdbcTypes[] = {
    {GX_JDBC_CHAR, SQL_C_CHAR, GXVT_STR, 255, SQL_CHAR},
    {GX_JDBC_NUMERIC, SQL_C_DOUBLE, GXVT_R4, 8, SQL_NUMERIC},
    {GX_JDBC_DECIMAL, SQL_C_DOUBLE, GXVT_R8, 8, SQL_DECIMAL},
    {GX_JDBC_INTEGER, SQL_C_LONG, GXVT_I4, 4, SQL_INTEGER},
    {GX_JDBC_SMALLINT, SQL_C_LONG, GXVT_I2, 2, SQL_SMALLINT},
    {GX_JDBC_FLOAT, SQL_C_DOUBLE, GXVT_R4, 8, SQL_FLOAT},
    {GX_JDBC_REAL, SQL_C_DOUBLE, GXVT_R4, 8, SQL_REAL},
    {GX_JDBC_DOUBLE, SQL_C_DOUBLE, GXVT_R8, 8, SQL_DOUBLE},
    {GX_JDBC_VARCHAR, SQL_C_CHAR, GXVT_STR, 255, SQL_VARCHAR},
    {GX_JDBC_DATE, SQL_C_DATE, 100, 64, SQL_DATE},
    {GX_JDBC_TIME, SQL_C_TIME, 102, 64, SQL_TIME},
    {GX_JDBC_TIMESTAMP, SQL_C_TIMESTAMP, 101, 64, SQL_TIMESTAMP},
    {GX_JDBC_LONGVARCHAR, SQL_C_CHAR, GXVT_STR, 255, SQL_LONGVARCHAR},
    // Byte values are bound and read as byte blocks.
    {GX_JDBC_BINARY, SQL_C_BINARY, GXVT_BLOB, 255, SQL_BINARY},
    {GX_JDBC_VARBINARY, SQL_C_BINARY, GXVT_BLOB, 255, SQL_VARBINARY},
    {GX_JDBC_LONGVARBINARY, SQL_C_BINARY, GXVT_BLOB, 255, SQL_LONGVARBINARY},
    {GX_JDBC_TINYINT, SQL_C_LONG, GXVT_I2, 2, SQL_TINYINT},
    {GX_JDBC_BIT, SQL_C_LONG, GXVT_I4, 4, SQL_BIT},
};

// Null for a code without a row, which the three lookups below turn into 0. For GX_JDBC_BIT they
// give SQL_C_LONG, GXVT_I4 and 4.
const JdbcRow* Row(unsigned long jdbc) {
  for (const JdbcRow& row : kJdbcTypes)
    if (row.jdbc == jdbc) return &row;
  return nullptr;
}

}  // namespace

SQLSMALLINT JDBCTypeToSQLType(unsigned long jdbcType) {
  const JdbcRow* row = Row(jdbcType);
  return row ? row->cType : 0;
}

unsigned long JDBCTypeToDBType(unsigned long jdbcType) {
  const JdbcRow* row = Row(jdbcType);
  return row ? row->valueType : 0;
}

unsigned long JDBCOutPutMaxSize(unsigned long jdbcType) {
  const JdbcRow* row = Row(jdbcType);
  return row ? row->maxSize : 0;
}

// The switch holds the SQL types that share a JDBC code with a table row, such as SQL_TYPE_DATE
// beside SQL_DATE, and SQL_BIGINT, whose code has no row. As rows, the former would repeat a JDBC
// code.
unsigned long SQLTypeToJDBCType(SQLSMALLINT sqlType) {
  switch (sqlType) {
    case SQL_BIGINT: return GX_JDBC_BIGINT;  // a count(*): reported as such, never as JDBC's NULL
    // What drivers of the standard's later versions and wide characters report.
    case SQL_TYPE_DATE: return GX_JDBC_DATE;
    case SQL_TYPE_TIME: return GX_JDBC_TIME;
    case SQL_TYPE_TIMESTAMP: return GX_JDBC_TIMESTAMP;
    case SQL_WCHAR: return GX_JDBC_CHAR;
    case SQL_WVARCHAR: return GX_JDBC_VARCHAR;
    case SQL_WLONGVARCHAR: return GX_JDBC_LONGVARCHAR;
    default: break;
  }
  for (const JdbcRow& row : kJdbcTypes)
    if (row.sqlType == sqlType) return row.jdbc;
  return 0;
}
