// The ODBC binding of one parameter of a GXBoundArray: its C and SQL types
// (SetParamVals), and rows of its value column laid out as the C type binds
// them. Values stored in the C type's own size are bound in place; others
// (booleans and bytes kept as one byte but bound as 4 or 2, byte blocks of
// differing lengths) are copied into a buffer of the bound element's size,
// so that ODBC never reads past a stored value. The lengths are SQLLEN,
// SQL_NULL_DATA for a null row.
#pragma once

#include <cstdint>
#include <vector>

#include "jdbc/common/bound_array.h"
#include "odbc2_api.h"

struct GXODBC2ParamBuffer {
  SQLSMALLINT cType = SQL_C_CHAR;
  SQLSMALLINT sqlType = SQL_CHAR;
  SQLULEN columnSize = 0;
  SQLSMALLINT scale = 0;
  SQLLEN bufferLength = 0;  // the element stride
  SQLPOINTER data = nullptr;
  std::vector<uint8_t> converted;
  std::vector<SQLLEN> lengths;
};

// Rows [first, first + count) of `value`. 0; 0x80240011 for a value type
// that cannot be bound; GXE_NOTAVAILABLE when the value's columns do not hold
// those rows.
HRESULT GXODBC2BindRows(const GXBoundArray& array, const GXBoundVal& value, uint32_t first, uint32_t count,
                        int32_t dbmsKind, int32_t db2VersionKind, GXODBC2ParamBuffer* out);
