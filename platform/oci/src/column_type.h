// Internal types of columns, read from the type text a table declares.
#pragma once

#include <cstdint>
#include <string>

namespace gxoci {

struct ColumnType {
  int16_t type = 1;       // 1 VARCHAR2, 2 NUMBER, 8 LONG, 12 DATE, 23 RAW, 24 LONG RAW, 96 CHAR
  int32_t size = 4000;    // bytes as described
  int16_t precision = 0;  // NUMBER: digits (0: not declared)
  int16_t scale = 0;      // NUMBER: digits after the point (-127: not declared)
  const char* name() const;  // "VARCHAR2", "NUMBER", ...
};

// Reads a declared type: VARCHAR2(n), VARCHAR(n), CHAR(n), NUMBER[(p[,s])],
// INTEGER, INT, SMALLINT, FLOAT, DATE, LONG (also stored as CLOB), LONG RAW,
// RAW(n), BLOB. Another text is typed by SQLite's affinity rules; an empty one
// (an expression) is VARCHAR2(4000).
ColumnType parse_column_type(const char* declared);

// The type of an expression column, from the first value fetched.
ColumnType type_of_value(int sqlite_type);

}  // namespace gxoci
