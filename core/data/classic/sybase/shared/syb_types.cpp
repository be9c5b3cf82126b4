/*
 * Maps type numbers from one scheme to another with plain switches, and turns a Client-Library
 * datetime into a date record. SQLCDataToGXData picks the context and rewrites the caller's
 * buffer, while GXSYBCrackDateTime does the cracking. The buffer and its length change only after
 * cracking has succeeded.
 */
#include "syb_types.h"

#include <cstring>

namespace {

constexpr HRESULT GXE_SYB_BADLENGTH = 0x80240001;

}  // namespace

int SQLTypeToDBType(int t) {
  switch (t) {
    case 0: case 2: case 4: case 18: return 7;
    case 1: case 3: case 5: case 19: return 1;
    case 6: case 7: case 8: case 11: return 6;
    case 9: case 10: case 14: case 15: case 16: case 17: return 5;
    case 12: case 13: return 2;
    default: return 0;
  }
}

int SQLTypeToSQLCType(int t) {
  switch (t) {
    case 1: case 3: case 5: case 19: return 1;
    case 6: return 6;
    case 7: return 7;
    case 8: case 11: return 8;
    case 9: case 14: case 15: return 9;
    case 10: case 16: case 17: return 10;
    case 12: case 13: return 12;
    // The character types 0, 2, 4 and 18 end here as well, so a result of 0 does not tell text
    // from an unknown type.
    default: return 0;
  }
}

int SQLCTypeToDBType(int t) {
  switch (t) {
    case 0: return 7;
    case 1: return 1;
    case 10: return 5;
    case 12: return 2;
    case 20: return 6;
    default: return 0;
  }
}

long ConvertSybaseToJDBCType(long t) {
  switch (t) {
    case 34: return -4;
    case 35: return -1;
    case 37: return -3;
    case 38: case 56: return 4;
    case 39: return 12;
    case 45: return -2;
    case 47: return 1;
    case 48: return -6;
    case 50: return -7;
    case 52: return 5;
    case 55: case 60: case 106: case 110: case 122: return 3;
    case 58: case 61: case 111: return 93;
    case 59: return 7;
    case 62: case 109: return 6;
    case 63: case 108: return 2;
    default: return 0;
  }
}

HRESULT SQLCDataToGXData(CS_CONNECTION* connection, CS_CONTEXT* fallback, int cType, uint8_t* data,
                         unsigned int* length) {
  if (cType == 0 || cType == 1 || cType == 8 || cType == 10) return GX_OK;
  // The room is measured against the record written back, which is larger than the datetime read.
  // *length is capacity on entry and bytes used on return.
  if (cType != 12 || !data || !length || *length < sizeof(tagGXDATETIME)) return GXE_SYB_BADLENGTH;
  CS_DATETIME when;
  std::memcpy(&when, data, sizeof when);
  // The fallback serves only when there is no connection; a connection that cannot name its
  // context is an error.
  CS_CONTEXT* context = fallback;
  if (connection && ct_con_props(connection, CS_GET, CS_PARENT_HANDLE, &context, CS_UNUSED, nullptr) != CS_SUCCEED)
    return GXE_NOTAVAILABLE;
  tagGXDATETIME t{};
  if (HRESULT hr = GXSYBCrackDateTime(context, when, &t); hr != GX_OK) return hr;
  std::memcpy(data, &t, sizeof t);
  *length = sizeof t;
  return GX_OK;
}

HRESULT GXSYBCrackDateTime(CS_CONTEXT* context, const CS_DATETIME& when, tagGXDATETIME* out) {
  *out = tagGXDATETIME{};
  // Zero days and zero ticks also stand for midnight on 1 January 1900, so that moment comes out
  // as an empty record.
  if (when.dtdays == 0 && when.dttime == 0) return GX_OK;
  CS_DATEREC record{};
  if (!context || cs_dt_crack(context, CS_DATETIME_TYPE, const_cast<CS_DATETIME*>(&when), &record) != CS_SUCCEED)
    return GXE_NOTAVAILABLE;
  auto field = [](CS_INT v) { return static_cast<int16_t>(v < 0 ? 0 : v); };
  out->year = static_cast<int16_t>(record.dateyear);
  // The library counts months from 0, so December arrives as 11 and leaves as 12.
  out->month = field(record.datemonth + 1);
  out->day = field(record.datedmonth);
  out->hour = field(record.datehour);
  out->minute = field(record.dateminute);
  out->second = field(record.datesecond);
  out->millisecond = field(record.datemsecond);
  return GX_OK;
}
