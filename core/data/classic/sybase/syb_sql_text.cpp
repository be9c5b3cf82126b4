/*
 * Turns column values into SQL literals and maps server column formats to the buffer format and to
 * the format shown to callers. The two mappings accept the same type numbers and must be extended
 * together. AppendValue relies on the widths chosen by SQLFmtToCFmt: integers arrive as 4 bytes,
 * and dates as an already converted tagGXDATETIME.
 */
#include "syb_sql_text.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "syb_module.h"

namespace {

constexpr HRESULT GXE_INVALIDARG_DA = 0x80240001;

// Takes the remainder instead of refusing a value out of range: with a modulus of 60, 59 stays 59
// and 75 becomes 15. A modulus of 0 leaves the value alone and avoids a division by zero.
int Reduce(int value, int modulus) { return modulus ? value % modulus : value; }

}  // namespace

HRESULT AppendValue(std::string* out, const uint8_t* data, long length, int sqlType, char quote) {
  if (!out) return GXE_CF_POINTER;
  // Tested before the type, so a NULL succeeds even for a type that the switch would refuse.
  if (length == -1) {
    *out += "NULL";
    return GX_OK;
  }
  char buffer[64];
  switch (sqlType) {
    case CS_CHAR_TYPE: case CS_VARCHAR_TYPE: {
      // A null pointer or a length of 0 gives an empty literal, two quotes, which differs from
      // NULL.
      const size_t n = length > 0 && data ? static_cast<size_t>(length) : 0;
      // Checked before the opening quote is added, so a refusal leaves *out as it was.
      if (n && std::memchr(data, 0, n)) return GXE_NOTAVAILABLE;  // a NUL would end the text early
      *out += quote;
      for (size_t k = 0; k < n; ++k) {
        const char c = static_cast<char>(data[k]);
        // With a single quote as delimiter, O'Neil becomes 'O''Neil'; a lone quote would end the
        // literal there.
        if (c == quote) *out += quote;
        *out += c;
      }
      *out += quote;
      return GX_OK;
    }
    case CS_BINARY_TYPE: {
      *out += "0x";
      for (long k = 0; data && k < length; ++k) {
        // Two digits for a byte, so 0x0f is written as 0f; without the padding, later digits would
        // shift.
        std::snprintf(buffer, sizeof buffer, "%02x", data[k]);
        *out += buffer;
      }
      return GX_OK;
    }
    case CS_LONGCHAR_TYPE: case CS_LONGBINARY_TYPE: case CS_TEXT_TYPE: case CS_IMAGE_TYPE:
      *out += "NULL";  // sent as long data
      return GX_OK;
    case CS_TINYINT_TYPE: case CS_SMALLINT_TYPE: case CS_INT_TYPE: case CS_BIT_TYPE: {
      int32_t v = 0;
      // Copies four bytes whatever the integer type, so a tinyint or bit must already be widened
      // to 32 bits.
      if (data) std::memcpy(&v, data, sizeof v);
      *out += std::to_string(v);
      return GX_OK;
    }
    case CS_REAL_TYPE: case CS_FLOAT_TYPE: case CS_MONEY_TYPE: case CS_MONEY4_TYPE: case CS_NUMERIC_TYPE:
    case CS_DECIMAL_TYPE: {
      double d = 0;
      if (data && length == 2) { uint16_t x; std::memcpy(&x, data, 2); d = x; }
      else if (data && length == 4) { uint32_t x; std::memcpy(&x, data, 4); d = x; }
      else if (data) std::memcpy(&d, data, sizeof d);
      // Six decimals are written: 12.5 becomes 12.500000.
      std::snprintf(buffer, sizeof buffer, "%f", d);
      *out += buffer;
      return GX_OK;
    }
    case CS_DATETIME_TYPE: {
      tagGXDATETIME t{};
      if (data) std::memcpy(&t, data, sizeof t);
      const int year = Reduce(t.year, 9999), month = Reduce(t.month, 13), day = Reduce(t.day, 32);
      const int hour = Reduce(t.hour, 24), minute = Reduce(t.minute, 60), second = Reduce(t.second, 60);
      // An all-zero date means a time of day, so 08:05 is written as '08:05:00' with no date part.
      if (year == 0 && month == 0 && day == 0)
        std::snprintf(buffer, sizeof buffer, "'%2.2d:%2.2d:%2.2d'", hour, minute, second);
      else
        std::snprintf(buffer, sizeof buffer, "'%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d'", year, month, day, hour, minute,
                      second);
      *out += buffer;
      return GX_OK;
    }
    default:
      return GXE_CF_FAIL;
  }
}

int SQLFmtToCFmt(const CS_DATAFMT& sql, CS_DATAFMT* c) {
  c->status = 0;
  c->scale = sql.scale;
  c->precision = sql.precision;
  // The cap is applied before the terminator's byte is added: a text column of 70000 gets 65535 +
  // 1 = 65536 bytes, while its precision keeps 70000.
  c->maxlength = std::min<CS_INT>(sql.maxlength, 65535);
  switch (sql.datatype) {
    case 0: case 2: case 4: case 18:
      c->datatype = CS_CHAR_TYPE;
      c->maxlength = c->maxlength + 1;
      c->precision = sql.maxlength;
      c->scale = 0;
      return 0;
    case 1: case 3: case 5: case 19: c->datatype = CS_BINARY_TYPE; c->maxlength += 1; return 0;
    // Small integers and bits are widened to four bytes, so readers need one integer width.
    case 6: case 7: case 8: case 11: c->datatype = CS_INT_TYPE; c->maxlength = 4; return 0;
    case 9: case 10: case 14: case 15: case 16: case 17: c->datatype = CS_FLOAT_TYPE; c->maxlength = 8; return 0;
    // Both held as the 8-byte datetime (a smalldatetime's own 4 bytes
    // would not hold it).
    case 12: case 13: c->datatype = CS_DATETIME_TYPE; c->maxlength = sizeof(CS_DATETIME); return 0;
    // The datatype is untouched here, but the other fields have been overwritten, so *c is of no
    // use after a 13.
    default: return 13;
  }
}

int SQLFmtToDBFmt(const CS_DATAFMT& sql, CS_DATAFMT* db) {
  // The server's status flags are kept for callers, whereas SQLFmtToCFmt clears them.
  db->status = sql.status;
  db->scale = sql.scale;
  db->precision = sql.precision;
  db->maxlength = std::min<CS_INT>(sql.maxlength, 65535);
  switch (sql.datatype) {
    case 0: case 2: case 4: case 18: db->datatype = GXDT_TEXT; db->precision = sql.maxlength; db->scale = 0; return 0;
    case 1: case 3: case 5: case 19: db->datatype = GXDT_BINARY; return 0;
    case 6: case 7: db->datatype = GXDT_INT; return 0;
    // Ten digits cover the largest 32-bit integer, 2147483647.
    case 8: db->datatype = GXDT_INT; db->precision = 10; return 0;
    case 11: db->datatype = GXDT_INT; db->precision = 1; return 0;
    case 9: case 16: case 17: db->datatype = GXDT_DOUBLE; return 0;
    case 10: db->datatype = GXDT_DOUBLE; db->precision = 15; return 0;
    case 14: case 15: db->datatype = GXDT_DOUBLE; db->maxlength = 21; db->precision = 19; db->scale = 4; return 0;
    case 12: case 13: db->datatype = GXDT_DATETIME; db->maxlength = 16; db->precision = 23; db->scale = 3; return 0;
    default: return 13;
  }
}

HRESULT SQLCDataToGXData(CS_CONNECTION* connection, int cType, uint8_t* data, unsigned int* length) {
  // Uses the module's GlobalContext for callers that have no context of their own.
  return SQLCDataToGXData(connection, GlobalContext, cType, data, length);
}

HRESULT SYBSetConnectOptions(CS_CONNECTION*) { return GX_OK; }
