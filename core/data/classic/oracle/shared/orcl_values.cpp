/*
 * Converts values, type codes, dates and column descriptions between the Oracle call interface and
 * the data-access layer. SetParamVals packs a value into a bind buffer through Fixed or Text, and
 * GetParamVals turns an output buffer back into a value that owns its text. Dates go through
 * tagGXDATETIME on their way to and from the 7-byte form, with the range check made before any
 * byte is written. Both describe functions start from Describe and differ mainly in how they
 * report NUMBER, so each belongs with the fetch-type map of its own driver. Nothing is kept
 * between calls.
 */
#include "orcl_values.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver_kit/date_parser.h"

namespace {

// SetParamVals gives the first code for a text that looks like a date escape but yields no date,
// the second for a value type it cannot bind.
constexpr HRESULT GXE_ORCL_VALUE = 0x80240001;
constexpr HRESULT GXE_ORCL_NOTYPE = 0x80240011;

// Copies the bytes, so the source may be a local of the caller. One zero byte follows them that
// neither length nor bufferSize counts: a 2-byte integer makes a 3-byte buffer with both sizes 2.
void Fixed(GXORCLBind* out, int32_t type, const void* bytes, int32_t length) {
  out->type = type;
  out->length = length;
  out->bufferSize = length;
  out->buffer.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length);
  out->buffer.push_back(0);
}

// The room is the larger of `least` and the text with its terminator: 5 characters take 2000 bytes
// when 2000 is asked for and 6 when 0 is. Only the characters count as length; the zero fill
// supplies the terminator.
void Text(GXORCLBind* out, const char* text, size_t length, int32_t least) {
  out->type = GXOCI_VARCHAR2;
  out->length = static_cast<int32_t>(length);
  const size_t room = std::max<size_t>(static_cast<size_t>(std::max(least, 0)), length + 1);
  out->bufferSize = static_cast<int32_t>(room);
  out->buffer.assign(room, 0);
  if (length) std::memcpy(out->buffer.data(), text, length);
}

// The && chain stops at the first mismatch, so a text shorter than three characters is not read
// past its terminator.
bool StartsWithTs(const char* text) {
  return text && std::tolower(static_cast<unsigned char>(text[0])) == '{' &&
         std::tolower(static_cast<unsigned char>(text[1])) == 't' &&
         std::tolower(static_cast<unsigned char>(text[2])) == 's';
}

// Takes exactly n bytes, so the source needs no terminator, as with a fetched buffer. Null when
// the allocation fails, which the callers turn into GXE_OUTOFMEMORY.
char* CopyText(const char* text, size_t n) {
  // The value owns it and frees it with delete[].
  char* s = new (std::nothrow) char[n + 1];
  if (!s) return nullptr;
  std::memcpy(s, text, n);
  s[n] = 0;
  return s;
}

}  // namespace

HRESULT SetParamVals(const tagGXVAL& value, GXORCLBind* out, int32_t room) {
  // Cleared first so that a reused bind carries nothing over; after an error it is left with type
  // 0 and no buffer.
  out->type = out->length = out->bufferSize = 0;
  out->indicator = 0;
  out->buffer.clear();
  switch (value.vt & GXVT_TYPEMASK) {
    case GXVT_EMPTY: case GXVT_NULL:
      // Even a null gets a buffer of the full room, so a value can be written back into it. Text
      // sets the length to 0, so the length has to be replaced after the call.
      Text(out, "", 0, room);
      out->length = 10;
      out->indicator = -1;
      return GX_OK;
    case GXVT_I2: case GXVT_BOOL: case GXVT_UI2: Fixed(out, GXOCI_INTEGER, &value.iVal, 2); return GX_OK;
    case GXVT_I4: case GXVT_UI4: Fixed(out, GXOCI_INTEGER, &value.lVal, 4); return GX_OK;
    case GXVT_UI1: Fixed(out, GXOCI_INTEGER, &value.bVal, 1); return GX_OK;
    case GXVT_R4: Fixed(out, GXOCI_FLOAT, &value.fltVal, 4); return GX_OK;
    case GXVT_R8: Fixed(out, GXOCI_FLOAT, &value.dblVal, 8); return GX_OK;
    case GXVT_I1: {
      const char c = static_cast<char>(value.cVal);
      Text(out, &c, 1, room);
      return GX_OK;
    }
    case GXVT_STR: case GXVT_STR2: {
      const char* text = value.pstrVal ? value.pstrVal : "";
      // Only GXVT_STR is tried as a date escape; the same characters under GXVT_STR2 are bound as
      // plain text.
      if ((value.vt & GXVT_TYPEMASK) == GXVT_STR && StartsWithTs(text)) {
        uint8_t date[7];
        if (GXStringToORCLDate(text, date) != GX_OK) return GXE_ORCL_VALUE;
        Fixed(out, GXOCI_DATE, date, 7);
        // Fixed has set this to 7; zero says that a date bind offers no room for a value written
        // back.
        out->bufferSize = 0;
        return GX_OK;
      }
      Text(out, text, std::strlen(text), room);
      return GX_OK;
    }
    default:
      return GXE_ORCL_NOTYPE;
  }
}

HRESULT GetParamVals(const uint8_t* buffer, int32_t length, int32_t type, tagGXVAL* value) {
  *value = {};
  if (!buffer) {
    value->vt = GXVT_NULL;
    return GX_OK;
  }
  const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
  switch (type) {
    case GXOCI_VARCHAR2: case GXOCI_STRING: {
      // The text ends at the first zero byte or at n, whichever comes first, and then loses its
      // trailing blanks: "AB  " gives "AB", and a buffer of blanks gives an empty text, not a
      // null.
      size_t k = strnlen(reinterpret_cast<const char*>(buffer), n);
      while (k > 0 && buffer[k - 1] == ' ') --k;
      value->pstrVal = CopyText(reinterpret_cast<const char*>(buffer), k);
      // The type is set only after the copy succeeds, so a failed allocation leaves an empty value
      // that claims no text.
      if (!value->pstrVal) return GXE_OUTOFMEMORY;
      value->vt = GXVT_STR;
      return GX_OK;
    }
    case GXOCI_INTEGER:
      // Two bytes keep their own type; other widths become a 4-byte integer. A single byte is
      // sign-extended (0xFF gives -1), and a width other than 1, 2, 4 or 8 gives 0.
      if (n == 2) {
        value->vt = GXVT_I2;
        std::memcpy(&value->iVal, buffer, 2);
      } else {
        value->vt = GXVT_I4;
        int64_t v = 0;
        if (n == 1) v = static_cast<int8_t>(buffer[0]);
        else if (n == 4) v = [&] { int32_t x; std::memcpy(&x, buffer, 4); return x; }();
        else if (n == 8) std::memcpy(&v, buffer, 8);
        value->lVal = static_cast<int32_t>(v);
      }
      return GX_OK;
    case GXOCI_FLOAT:
      value->vt = GXVT_R8;
      if (n == 4) {
        float f;
        std::memcpy(&f, buffer, 4);
        value->dblVal = f;
      } else if (n >= 8) {
        std::memcpy(&value->dblVal, buffer, 8);
      }
      return GX_OK;
    case GXOCI_DATE: {
      // The decoder reads seven bytes without knowing the length, so a shorter buffer must be
      // turned away here.
      if (n < 7) return GXE_NOTAVAILABLE;
      const tagGXDATETIME d = GXORCLDateToDateTime(buffer);
      char text[64];
      std::snprintf(text, sizeof text, "%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d", d.year, d.month, d.day, d.hour, d.minute,
                    d.second);
      value->pstrVal = CopyText(text, std::strlen(text));
      if (!value->pstrVal) return GXE_OUTOFMEMORY;
      value->vt = GXVT_STR;
      return GX_OK;
    }
    default:
      return GXE_NOTAVAILABLE;
  }
}

namespace orcl {

// Takes the type of the column itself, so the long types 8 and 24 have a kind here.
// SQLCTypeToDBType has none for them, although SQLTypeToSQLCType passes both through unchanged.
unsigned long SQLTypeToDBType(int type) {
  switch (type) {
    case 1: case 8: case 9: return GXDT_TEXT;
    case 3: return GXDT_INT;
    case 4: return GXDT_DOUBLE;
    case 12: return GXDT_DATETIME;
    case 15: case 23: case 24: return GXDT_BINARY;
    default: return GXDT_NONE;
  }
}

unsigned long SQLCTypeToDBType(int type) {
  switch (type) {
    case 1: return GXDT_TEXT;
    case 3: return GXDT_INT;
    case 4: return GXDT_DOUBLE;
    case 12: return GXDT_DATETIME;
    case 23: return GXDT_BINARY;
    default: return GXDT_NONE;
  }
}

// NUMBER has no entry because the describe has already reported it as FLOAT (4); CHAR likewise
// arrives as type 1.
int SQLTypeToSQLCType(int type) {
  switch (type) {
    case 1: case 9: return 1;
    case 3: return 3;
    case 4: return 4;
    case 8: return 8;
    case 12: return 12;
    case 15: case 23: return 23;
    case 24: return 24;
    default: return 0;
  }
}

// The two code sets overlap with different meanings: 12 is VARCHAR in JDBC but DATE in Oracle, and
// 4 is INTEGER in JDBC but FLOAT in Oracle. A code must therefore go through this map once only.
int JDBCTypeToSQLType(int jdbcType) {
  switch (jdbcType) {
    case -7: case -6: case 4: case 5: return 3;
    case 2: case 3: case 6: case 7: case 8: return 4;
    case 1: case 12: case -1: return 1;
    case -2: case -3: case -4: return 23;
    case 91: case 92: case 93: return 12;
    default: return 0;
  }
}

HRESULT SQLCDataToGXData(int type, uint8_t* buffer, unsigned int bufferSize, unsigned int* length) {
  switch (type) {
    case 1: case 3: case 4: case 23: return GX_OK;
    case 12: break;
    default: return GXE_ORCL_VALUE;
  }
  if (!buffer || !length || *length < 7 || bufferSize < sizeof(tagGXDATETIME)) return GXE_ORCL_VALUE;
  // The date is decoded into a local first because the 16-byte result overwrites the 7 bytes it is
  // read from.
  const tagGXDATETIME d = GXORCLDateToDateTime(buffer);
  std::memcpy(buffer, &d, sizeof d);
  *length = sizeof d;
  return GX_OK;
}

}  // namespace orcl

// Century and year are stored plus 100 and the time fields plus 1, which GXORCLDateToDateTime
// takes off again. 2024-03-05 14:07:09 becomes 120, 124, 3, 5, 15, 8, 10.
bool GXORCLDateFromDateTime(const tagGXDATETIME& w, uint8_t date[7]) {
  if (w.year < 0 || w.year > 9999 || w.month < 1 || w.month > 12 || w.day < 1 || w.day > 31 || w.hour < 0 ||
      w.hour > 23 || w.minute < 0 || w.minute > 59 || w.second < 0 || w.second > 59)
    return false;
  date[0] = static_cast<uint8_t>(w.year / 100 + 100);
  date[1] = static_cast<uint8_t>(w.year % 100 + 100);
  date[2] = static_cast<uint8_t>(w.month);
  date[3] = static_cast<uint8_t>(w.day);
  date[4] = static_cast<uint8_t>(w.hour + 1);
  date[5] = static_cast<uint8_t>(w.minute + 1);
  date[6] = static_cast<uint8_t>(w.second + 1);
  return true;
}

HRESULT GXStringToORCLDate(const char* text, uint8_t date[7]) {
  if (!text || !StartsWithTs(text)) return GXE_NOTAVAILABLE;
  const char* close = std::strchr(text, '}');
  if (!close) return GXE_ORCL_VALUE;
  // The escape's own text, parsed as the date parser reads escapes.
  std::string escape(text, static_cast<size_t>(close - text + 1));
  escape.replace(0, 3, "{ts");  // the parser reads the escape's lower-case form
  // Month and day start at 0, so an escape that sets no date fails the range check below.
  tagGXDATETIME when{0, 0, 0, 0, 0, 0, 0, 0};
  if (GXParseDate(&when, escape.c_str(), static_cast<unsigned long>(escape.size())) != GX_OK) return GXE_NOTAVAILABLE;
  if (!GXORCLDateFromDateTime(when, date)) return GXE_NOTAVAILABLE;
  return GX_OK;
}

HRESULT GXStringToORCLDate2(const char* text, uint8_t date[7]) {
  if (!text || !date) return GXE_NOTAVAILABLE;
  // Starts at January 1 of year 0, so a time alone still passes the range check.
  tagGXDATETIME when{0, 1, 1, 0, 0, 0, 0, 0};
  if (GXParseDate(&when, text, 0) != GX_OK) return GXE_NOTAVAILABLE;
  // Encoded into a local so that `date` is untouched on failure and its time bytes survive a
  // success.
  uint8_t full[7];
  if (!GXORCLDateFromDateTime(when, full)) return GXE_NOTAVAILABLE;
  std::memcpy(date, full, 4);
  return GX_OK;
}

namespace {

// odescr of one item, the name terminated and every size capped at 65535;
// the types the two drivers treat alike normalised.
HRESULT Describe(cda_def* cursor, int32_t position, GXORCLColumnDesc* out) {
  if (!cursor || !out) return GXE_NOTAVAILABLE;
  *out = {};
  char name[256] = "";
  int32_t nameLength = sizeof name;
  if (odescr(cursor, position, &out->size, &out->type, name, &nameLength, &out->displaySize, &out->precision,
             &out->scale, &out->nullable) != 0)
    return GXE_NOTAVAILABLE;
  // The reported length places the terminator only when it lies inside the buffer; the last byte
  // is cleared in any case, so the name can be read as a C string.
  if (nameLength >= 0 && nameLength < static_cast<int32_t>(sizeof name)) name[nameLength] = 0;
  name[sizeof name - 1] = 0;
  out->name = name;
  // The cap comes before the additions below, so a text item can end at 65536 and the long types
  // keep their much larger size.
  if (out->size > 65535) out->size = 65535;
  switch (out->type) {
    case GXOCI_VARCHAR2: case GXOCI_STRING: case GXOCI_VARCHAR: out->size += 1; break;
    case GXOCI_CHAR:
      out->type = GXOCI_VARCHAR2;
      out->size += 1;
      break;
    case GXOCI_LONG: case GXOCI_LONG_RAW: case GXOCI_LONG_VARCHAR: case GXOCI_LONG_VARRAW:
      out->size = 0x7fffffff;
      out->precision = 32767;
      break;
    default: break;
  }
  return GX_OK;
}

}  // namespace

HRESULT DSORCLDescribeColumn(cda_def* cursor, int32_t position, GXORCLColumnDesc* out) {
  if (HRESULT hr = Describe(cursor, position, out); hr != GX_OK) return hr;
  // NUMBER(10,2) comes out as a FLOAT of 8 bytes that still has precision 10 and scale 2.
  if (out->type == GXOCI_NUMBER) {
    out->size = 8;
    out->type = GXOCI_FLOAT;
    if (out->scale == -127) out->scale = 0;
  }
  return GX_OK;
}

HRESULT orcl2::DSORCLDescribeColumn(cda_def* cursor, int32_t position, GXORCLColumnDesc* out) {
  if (HRESULT hr = Describe(cursor, position, out); hr != GX_OK) return hr;
  if (out->type == GXOCI_NUMBER) {  // read as its decimal text
    out->size += 1;
    out->type = GXOCI_VARCHAR2;
    if (out->scale == -127) out->scale = 0;
  } else if (out->type == 11) {  // ROWID
    out->size += 3;
  }
  return GX_OK;
}

// Integers and floats are both fetched as FLOAT, and ROWID (11) as text. NUMBER needs no entry,
// since this driver's describe reports it as VARCHAR2 (1).
int orcl2::SQLTypeToSQLCType(int type) {
  switch (type) {
    case 1: case 9: case 11: return 1;
    case 3: case 4: return 4;
    case 8: return 8;
    case 12: return 12;
    case 15: case 23: return 23;
    case 24: return 24;
    default: return 0;
  }
}
