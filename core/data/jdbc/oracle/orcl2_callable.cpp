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

void GXORCL2CallableStatement::NoteNull(unsigned long parameter) { m_wasNull = m_bound->NullAt(parameter); }

HRESULT GXORCL2CallableStatement::WasNull(char* out) {
  if (!out) return GXE_POINTER;
  *out = m_wasNull ? 1 : 0;
  return GX_OK;
}

#define GX_ORCL2_CALL_GETTER(name, type)                                       \
  HRESULT GXORCL2CallableStatement::name(unsigned long parameter, type out) { \
    NoteNull(parameter);                                                       \
    return m_bound->name(parameter, out);                                      \
  }
GX_ORCL2_CALL_GETTER(GetBoolean, char*)
GX_ORCL2_CALL_GETTER(GetByte, unsigned char*)
GX_ORCL2_CALL_GETTER(GetShort, short*)
GX_ORCL2_CALL_GETTER(GetInt, unsigned long*)
GX_ORCL2_CALL_GETTER(GetLong, long*)
GX_ORCL2_CALL_GETTER(GetFloat, float*)
GX_ORCL2_CALL_GETTER(GetDouble, double*)
GX_ORCL2_CALL_GETTER(GetBytes, IGXBuffer**)
#undef GX_ORCL2_CALL_GETTER

HRESULT GXORCL2CallableStatement::GetString(unsigned long parameter, char* buffer, unsigned long size) {
  NoteNull(parameter);
  return m_bound->GetString(parameter, buffer, size);
}

// Dates, times and timestamps in the 7-byte Oracle form.
#define GX_ORCL2_CALL_DATE_GETTER(name, type)                                   \
  HRESULT GXORCL2CallableStatement::name(unsigned long parameter, type* out) { \
    NoteNull(parameter);                                                        \
    return m_bound->name(parameter, out, GX_BOUND_FORMAT_ORACLE);               \
  }
GX_ORCL2_CALL_DATE_GETTER(GetDate, tagGXDate)
GX_ORCL2_CALL_DATE_GETTER(GetTime, tagGXTime)
GX_ORCL2_CALL_DATE_GETTER(GetTimestamp, tagGXTimestamp)
#undef GX_ORCL2_CALL_DATE_GETTER
