// GXORCL2CallableStatement: output registration and the getters.
#include "orcl2_callable.h"

#include <cstring>

HRESULT GXORCL2CallableStatement::RegisterOutParameter(unsigned long parameter, unsigned long sqlType,
                                                       unsigned long scale) {
  GXBoundVal* value = m_bound->GetVal(parameter);
  if (m_bound->BatchRows() > 0 || !value) return GXE_NOTAVAILABLE;
  switch (value->direction) {
    case GX_BOUND_DIR_IN: value->direction = GX_BOUND_DIR_INOUT; return GX_OK;
    case GX_BOUND_DIR_UNSET: break;
    default: return GX_OK;
  }
  if (orcl2::SetParamVals(value, sqlType, scale) != GX_OK) return Refuse(GXM_ORCL2_BADPARAMTYPE, GXE_NOTAVAILABLE);
  // Row 0 is where the server writes: a zeroed element of the bind's width,
  // its length and a value indicator. A value set later replaces it (any
  // type: the value's own bind then carries the output).
  value->direction = GX_BOUND_DIR_OUT;
  value->valueType = GX_BOUND_NULL;
  value->values.assign(value->dataLength, 0);
  value->lastSize = value->dataLength;
  const uint16_t length = static_cast<uint16_t>(value->dataLength);
  value->lengths.resize(sizeof length);
  std::memcpy(value->lengths.data(), &length, sizeof length);
  value->indicators.assign(2, 0);
  value->rows = 1;
  return GX_OK;
}

// Dates, times and timestamps in the 7-byte Oracle form.
GX_BOUND_GETTERS_IMPL(GXORCL2CallableStatement, GX_BOUND_FORMAT_ORACLE)
