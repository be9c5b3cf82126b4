// What both ODBC drivers read off an ODBC column type and a DBMS name: the
// value kind a column reads as, the C type it is fetched with, and the DBMS
// kind (driver_kit/sql_values.h) of the name a data source reports.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cctype>
#include <string>
#include <utility>

#include "driver_kit/sql_values.h"
#include "gx/dataaccess.h"

// The value kind of an ODBC SQL type: GXDT_INT, GXDT_DOUBLE, GXDT_TEXT,
// GXDT_BINARY, GXDT_DATE, GXDT_TIME, GXDT_DATETIME, GXDT_NONE for the rest.
// BIGINT reads as a number (a count(*) is one).
inline unsigned long SQLTypeToDBType(SQLSMALLINT t) {
  switch (t) {
    case SQL_BIT: case SQL_TINYINT: case SQL_INTEGER: case SQL_SMALLINT: case SQL_BIGINT:
      return GXDT_INT;
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE:
      return GXDT_DOUBLE;
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR:
      return GXDT_TEXT;
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY:
      return GXDT_BINARY;
    case SQL_DATE: case SQL_TYPE_DATE: return GXDT_DATE;
    case SQL_TIME: case SQL_TYPE_TIME: return GXDT_TIME;
    case SQL_TIMESTAMP: case SQL_TYPE_TIMESTAMP: return GXDT_DATETIME;
    default: return GXDT_NONE;
  }
}

// The C type a column of an ODBC SQL type is fetched with; 0 for none.
inline SQLSMALLINT SQLTypeToSQLCType(SQLSMALLINT t) {
  switch (t) {
    case SQL_BIT: case SQL_TINYINT: case SQL_INTEGER: case SQL_SMALLINT: return SQL_C_LONG;
    case SQL_BIGINT: return SQL_C_SBIGINT;  // a count(*) does not fit 32 bits
    case SQL_BINARY: case SQL_VARBINARY: case SQL_LONGVARBINARY: return SQL_C_BINARY;
    case SQL_CHAR: case SQL_VARCHAR: case SQL_LONGVARCHAR: case SQL_WCHAR: case SQL_WVARCHAR: case SQL_WLONGVARCHAR:
      return SQL_C_CHAR;
    case SQL_NUMERIC: case SQL_DECIMAL: case SQL_FLOAT: case SQL_REAL: case SQL_DOUBLE: return SQL_C_DOUBLE;
    case SQL_DATE: case SQL_TYPE_DATE: return SQL_C_DATE;
    case SQL_TIME: case SQL_TYPE_TIME: return SQL_C_TIME;
    case SQL_TIMESTAMP: case SQL_TYPE_TIMESTAMP: return SQL_C_TIMESTAMP;
    default: return 0;
  }
}

// The kind of a DBMS name as a data source reports it (any case; the name
// holds the product's word): GX_DBMS_UNKNOWN for any other.
inline int32_t GXDSODBCDbmsKindOf(const std::string& dbmsName) {
  static constexpr std::pair<const char*, int32_t> kKinds[] = {
      {"oracle", GX_DBMS_ORACLE},         {"ingres", GX_DBMS_INGRES},        {"informix", GX_DBMS_INFORMIX},
      {"sybase", GX_DBMS_SYBASE},         {"access", GX_DBMS_ACCESS},        {"sql server", GX_DBMS_SQLSERVER},
      {"sqlserver", GX_DBMS_SQLSERVER},   {"db2", GX_DBMS_DB2},
  };
  std::string name = dbmsName;
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const auto& [text, kind] : kKinds)
    if (name.find(text) != std::string::npos) return kind;
  return GX_DBMS_UNKNOWN;
}
