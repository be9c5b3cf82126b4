// AppendValue and ExecuteWithInteger of the updatable rows.
#include "syb2_row_values.h"

#include "driver_kit/sql_values.h"
#include "jdbc/common/bound_array.h"
#include "syb2_connection.h"

namespace syb2 {

HRESULT AppendValue(std::string* out, const tagGXVAL& value, unsigned long number, bool* bound) {
  if (!out || !bound) return GXE_POINTER;
  switch (value.vt & GXVT_TYPEMASK) {
    case GX_BOUND_INT:
    case GX_BOUND_FLOAT:
    case GX_BOUND_DOUBLE:
    case GXVT_PTR:
    case GX_BOUND_TEXT:
    case GX_BOUND_DATE:
    case GX_BOUND_TIMESTAMP:
    case GX_BOUND_TIME:
      *out += "@p" + std::to_string(number);
      *bound = true;
      return GX_OK;
    case GX_BOUND_NULL:
    case GX_BOUND_BYTES:
    case 103:
      *out += "NULL";
      *bound = false;
      return GX_OK;
    default:
      return GXE_VALUE_NOTYPE;
  }
}

HRESULT ExecuteWithInteger(GXSYB2Connection* connection, gxsyb::GXCda* cda, const char* sql, long* value,
                           const char* label) {
  if (!connection || !sql || !value) return GXE_POINTER;
  if (!cda || !cda->Valid()) return GXE_NOTAVAILABLE;
  connection->CdaTrace(label ? label : "ExecuteWithInteger", sql);
  ct_cancel(nullptr, cda->Command(), CS_CANCEL_ALL);
  // Bound as the 4 bytes the server sends, then widened: a long bound
  // directly would keep whatever its other half held.
  CS_INT read = 0;
  const HRESULT hr = cda->executeWithInteger(sql, &read, 1);
  if (hr == GX_OK) *value = read;
  return hr;
}

}  // namespace syb2
