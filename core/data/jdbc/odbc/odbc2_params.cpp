#include "odbc2_params.h"

#include <algorithm>
#include <cstring>

#include "odbc2_types.h"

namespace {

// Bytes of one stored element of a fixed-size value type; 0 for the byte
// blocks, whose elements are as long as their length entries.
size_t StoredSize(uint32_t valueType) {
  switch (valueType) {
    case GX_BOUND_BOOLEAN:
    case GX_BOUND_BYTE: return 1;
    case GX_BOUND_SHORT: return 2;
    case GX_BOUND_INT:
    case GX_BOUND_FLOAT: return 4;
    case GX_BOUND_DOUBLE: return 8;
    case GX_BOUND_TEXT: return GX_BOUND_TEXT_SLOT;
    case GX_BOUND_DATE:
    case GX_BOUND_TIME:
    case GX_BOUND_TIMESTAMP: return GX_BOUND_DATE_SLOT;
    default: return 0;
  }
}

// Bytes of one bound element of a fixed C type; 0 for text and binary.
size_t CTypeSize(SQLSMALLINT cType) {
  switch (cType) {
    case SQL_C_SHORT: return 2;
    case SQL_C_LONG:
    case SQL_C_FLOAT: return 4;
    case SQL_C_DOUBLE: return 8;
    default: return 0;
  }
}

int16_t IndicatorAt(const GXBoundVal& v, uint32_t row) {
  int16_t indicator = 0;
  if (static_cast<size_t>(row) * 2 + 2 <= v.indicators.size()) std::memcpy(&indicator, &v.indicators[row * 2], 2);
  return indicator;
}

// A stored one-byte or fixed value written as the bound C type.
void Convert(const uint8_t* from, size_t storedSize, uint32_t valueType, SQLSMALLINT cType, uint8_t* to) {
  if (cType == SQL_C_LONG && storedSize == 1) {
    const int32_t v = from[0];
    std::memcpy(to, &v, 4);
  } else if (cType == SQL_C_SHORT && storedSize == 1) {
    const int16_t v = from[0];
    std::memcpy(to, &v, 2);
  } else if (cType == SQL_C_DOUBLE && valueType == GX_BOUND_INT) {
    int32_t i = 0;
    std::memcpy(&i, from, 4);
    const double v = i;
    std::memcpy(to, &v, 8);
  } else {
    std::memcpy(to, from, std::min(storedSize, CTypeSize(cType) ? CTypeSize(cType) : storedSize));
  }
}

}  // namespace

HRESULT GXODBC2BindRows(const GXBoundArray& array, const GXBoundVal& value, uint32_t first, uint32_t count,
                        int32_t dbmsKind, int32_t db2VersionKind, GXODBC2ParamBuffer* out) {
  out->converted.clear();
  out->lengths.assign(count, 0);
  SQLLEN dataLength = 0;
  if (HRESULT hr = SetParamVals(value.valueType, &out->cType, &out->sqlType, &out->bufferLength, &dataLength,
                                &out->columnSize, &out->scale, 0, static_cast<unsigned long>(dbmsKind),
                                static_cast<unsigned long>(db2VersionKind));
      hr != GX_OK)
    return hr;
  if (count == 0 || static_cast<uint64_t>(first) + count > value.rows) return GXE_NOTAVAILABLE;
  const size_t stored = StoredSize(value.valueType);
  if (stored == 0) {
    // Byte blocks: each row as long as its length entry, bound at the stride of the longest.
    std::vector<size_t> offsets(value.rows + 1, 0);
    for (uint32_t r = 0; r < value.rows; ++r) {
      const int64_t n = array.LengthAt(value, r);
      if (n < 0) return GXE_NOTAVAILABLE;
      offsets[r + 1] = offsets[r] + static_cast<size_t>(n);
      if (offsets[r + 1] > value.values.size()) return GXE_NOTAVAILABLE;
    }
    size_t stride = 1;
    for (uint32_t r = first; r < first + count; ++r) stride = std::max(stride, offsets[r + 1] - offsets[r]);
    out->converted.assign(stride * count, 0);
    for (uint32_t k = 0; k < count; ++k) {
      const uint32_t r = first + k;
      const size_t n = offsets[r + 1] - offsets[r];
      if (n) std::memcpy(out->converted.data() + k * stride, value.values.data() + offsets[r], n);
      out->lengths[k] = IndicatorAt(value, r) < 0 ? SQL_NULL_DATA : static_cast<SQLLEN>(n);
    }
    out->bufferLength = static_cast<SQLLEN>(stride);
    if (out->columnSize < stride) out->columnSize = stride;
    out->data = out->converted.data();
    return GX_OK;
  }
  if (value.values.size() < (static_cast<size_t>(first) + count) * stored) return GXE_NOTAVAILABLE;
  const uint8_t* base = value.values.data() + static_cast<size_t>(first) * stored;
  const size_t bound = CTypeSize(out->cType) ? CTypeSize(out->cType) : stored;
  const bool text = out->cType == SQL_C_CHAR;
  if (bound == stored && !(out->cType == SQL_C_DOUBLE && value.valueType == GX_BOUND_INT)) {
    out->data = const_cast<uint8_t*>(base);
  } else {
    out->converted.assign(bound * count, 0);
    for (uint32_t k = 0; k < count; ++k)
      Convert(base + k * stored, stored, value.valueType, out->cType, out->converted.data() + k * bound);
    out->data = out->converted.data();
  }
  out->bufferLength = static_cast<SQLLEN>(bound);
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t r = first + k;
    if (IndicatorAt(value, r) < 0) {
      out->lengths[k] = SQL_NULL_DATA;
    } else if (text) {
      // Up to the first zero, within the element.
      const uint8_t* p = base + k * stored;
      out->lengths[k] = static_cast<SQLLEN>(std::find(p, p + std::min(stored, bound), 0) - p);
    } else {
      out->lengths[k] = static_cast<SQLLEN>(bound);
    }
  }
  return GX_OK;
}
