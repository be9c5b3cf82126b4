/*
 * Turns typed column values into SQL literals for a given database, swaps keywords in statement
 * text, and rewrites fetched ODBC date structures as tagGXDATETIME. AppendValue is the centre: it
 * picks a form by SQL type and relies on EscapeQuotes for text and on the range check and date
 * formatter for dates. SQLCDataToGXData works in the other direction and fills the structure that
 * AppendValue reads. The functions share no state, so they can be called in any order.
 */
#include "sql_values.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

// Checks only the parts that the SQL type writes out. A structure filled from a plain date, with
// -1 in its time fields, therefore passes as a date but is refused as a timestamp.
bool DateFieldsInRange(const tagGXDATETIME& d, int sqlType) {
  const bool date = sqlType != GX_SQL_TIME, time = sqlType != GX_SQL_DATE;
  if (date && (d.year < 0 || d.year > 9999 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > 31)) return false;
  if (time && (d.hour < 0 || d.hour > 23 || d.minute < 0 || d.minute > 59 || d.second < 0 || d.second > 59))
    return false;
  if (sqlType == GX_SQL_TIMESTAMP && (d.millisecond < 0 || d.millisecond > 999)) return false;
  return true;
}

// Expects fields already checked by DateFieldsInRange: the widths in the formats are minimums, so
// only the checked ranges keep each field at its fixed number of digits. Databases without a form
// of their own get the ODBC escape, such as {d '2024-03-05'}.
void AppendDate(std::string* out, int sqlType, const tagGXDATETIME& d, int32_t kind) {
  char text[96];
  if (sqlType == GX_SQL_DATE) {
    const char* form = kind == GX_DBMS_ORACLE   ? "TO_DATE('%4.4d-%2.2d-%2.2d','YYYY-MM-DD')"
                       : kind == GX_DBMS_ACCESS ? "'%4.4d-%2.2d-%2.2d'"
                                                : "{d '%4.4d-%2.2d-%2.2d'}";
    std::snprintf(text, sizeof text, form, d.year, d.month, d.day);
  } else if (sqlType == GX_SQL_TIME) {
    const char* form = kind == GX_DBMS_ORACLE   ? "TO_DATE('%2.2d:%2.2d:%2.2d','HH24:MI:SS')"
                       : kind == GX_DBMS_ACCESS ? "'%2.2d:%2.2d:%2.2d'"
                                                : "{t '%2.2d:%2.2d:%2.2d'}";
    std::snprintf(text, sizeof text, form, d.hour, d.minute, d.second);
  } else if (kind == GX_DBMS_ORACLE || kind == GX_DBMS_ACCESS || kind == GX_DBMS_INFORMIX) {
    // These three kinds get whole seconds; the milliseconds are left out of the literal.
    const char* form = kind == GX_DBMS_ORACLE
                           ? "TO_DATE('%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d','YYYY-MM-DD HH24:MI:SS')"
                       : kind == GX_DBMS_ACCESS ? "'%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d'"
                                                : "{ts '%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d'}";
    std::snprintf(text, sizeof text, form, d.year, d.month, d.day, d.hour, d.minute, d.second);
  } else {
    std::snprintf(text, sizeof text, "{ts '%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d.%d'}", d.year, d.month, d.day, d.hour,
                  d.minute, d.second, d.millisecond);
  }
  out->append(text);
}

bool IsQuote(char c) { return c == '\'' || c == '"'; }

}  // namespace

// Doubles each occurrence of the given quote and leaves the other kind alone: O'Brien becomes
// O''Brien for a single quote. The enclosing quotes are the caller's to add.
std::string EscapeQuotes(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  for (char c : text) {
    out.push_back(c);
    if (c == quote) out.push_back(c);
  }
  return out;
}

// Matches without regard to case and skips quoted stretches. The text keeps its length, which is
// why a replacement longer than the keyword is refused before anything changes.
HRESULT ReplaceKeyword(std::string* text, std::string_view keyword, std::string_view replacement) {
  if (!text) return GXE_NOTAVAILABLE;
  if (replacement.size() > keyword.size()) return GXE_VALUE_NOTYPE;
  if (keyword.empty()) return GX_OK;
  std::string& t = *text;
  char inQuote = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (inQuote) {
      if (t[i] == inQuote) inQuote = 0;  // a doubled quote closes and opens again
      continue;
    }
    if (IsQuote(t[i])) {
      inQuote = t[i];
      continue;
    }
    // Too little text is left for a match, and this also keeps the comparison below inside the
    // string.
    if (t.size() - i < keyword.size()) break;
    bool match = true;
    for (size_t k = 0; k < keyword.size() && match; ++k)
      match = std::toupper(static_cast<unsigned char>(t[i + k])) == std::toupper(static_cast<unsigned char>(keyword[k]));
    if (!match) continue;
    // Blanks go in first so that a shorter replacement is padded: a seven-letter keyword replaced
    // by NOW leaves NOW and four blanks.
    t.replace(i, keyword.size(), std::string(keyword.size(), ' '));
    t.replace(i, replacement.size(), replacement);
    // Together with the loop's own step this resumes behind the padding, so the replacement is not
    // searched again and quotes in it do not affect inQuote.
    i += keyword.size() - 1;
  }
  return GX_OK;
}

// Each error is returned before anything is appended, so a failed call leaves the statement text
// as it was.
HRESULT AppendValue(std::string* out, int sqlType, const void* data, long length, int32_t dbmsKind, char quote) {
  if (!out) return GXE_NOTAVAILABLE;
  if (length == GX_VALUE_NULL) {
    out->append("NULL");
    return GX_OK;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Null data with length 0 goes on: text then gives an empty pair of quotes, while numbers and
  // dates refuse it in their own cases.
  if (!bytes && length > 0) return GXE_NOTAVAILABLE;
  char text[400];
  switch (sqlType) {
    case GX_SQL_BIT: case GX_SQL_TINYINT: case GX_SQL_SMALLINT: case GX_SQL_INTEGER: {
      if (!bytes) return GXE_NOTAVAILABLE;
      int32_t v;
      std::memcpy(&v, bytes, sizeof v);
      std::snprintf(text, sizeof text, "%d", v);
      out->append(text);
      return GX_OK;
    }
    case GX_SQL_LONGVARCHAR: case GX_SQL_LONGVARBINARY:
      // A long value is not written into the text; the statement gets a parameter marker, and the
      // data has to be bound to it.
      out->push_back('?');
      return GX_OK;
    case GX_SQL_BINARY: case GX_SQL_VARBINARY: {
      static constexpr char kHex[] = "0123456789abcdef";
      out->append(dbmsKind == GX_DBMS_ORACLE ? "HEXTORAW('" : "0x");
      for (long i = 0; i < length; ++i) {
        out->push_back(kHex[bytes[i] >> 4]);
        out->push_back(kHex[bytes[i] & 15]);
      }
      if (dbmsKind == GX_DBMS_ORACLE) out->append("')");
      return GX_OK;
    }
    case GX_SQL_CHAR: case GX_SQL_VARCHAR: {
      const size_t n = length > 0 ? static_cast<size_t>(length) : 0;
      // A zero byte would end the statement early for whoever reads it as a C string.
      if (n && std::memchr(bytes, 0, n)) return GXE_NOTAVAILABLE;
      out->push_back(quote);
      out->append(EscapeQuotes(std::string_view(reinterpret_cast<const char*>(bytes), n), quote));
      out->push_back(quote);
      return GX_OK;
    }
    case GX_SQL_NUMERIC: case GX_SQL_DECIMAL: case GX_SQL_FLOAT: case GX_SQL_REAL: case GX_SQL_DOUBLE: {
      if (!bytes) return GXE_NOTAVAILABLE;
      double v;
      // The length selects the representation: two or four bytes are an unsigned integer, not a
      // short floating-point number. Two bytes holding 7 come out as 7.000000.
      if (length == 2) {
        uint16_t x;
        std::memcpy(&x, bytes, 2);
        v = x;
      } else if (length == 4) {
        uint32_t x;
        std::memcpy(&x, bytes, 4);
        v = x;
      } else {
        std::memcpy(&v, bytes, 8);
      }
      // The first call only measures; the extra character is room for the terminator, which
      // pop_back removes again.
      std::string number(static_cast<size_t>(std::snprintf(nullptr, 0, "%f", v)) + 1, '\0');
      std::snprintf(number.data(), number.size(), "%f", v);
      number.pop_back();
      out->append(number);
      return GX_OK;
    }
    case GX_SQL_DATE: case GX_SQL_TIME: case GX_SQL_TIMESTAMP: {
      if (!bytes || length < static_cast<long>(sizeof(tagGXDATETIME))) return GXE_NOTAVAILABLE;
      tagGXDATETIME d;
      std::memcpy(&d, bytes, sizeof d);
      if (!DateFieldsInRange(d, sqlType)) return GXE_VALUE_RANGE;
      AppendDate(out, sqlType, d, dbmsKind);
      return GX_OK;
    }
    default:
      return GXE_VALUE_NOTYPE;
  }
}

// Converts in place. The other accepted types return at once with data and length untouched.
HRESULT SQLCDataToGXData(short cType, unsigned char* data, unsigned int* length) {
  switch (cType) {
    case GX_C_SLONG: case GX_C_BINARY: case GX_C_CHAR: case GX_C_LONG: case GX_C_DOUBLE:
      return GX_OK;
    case GX_C_DATE: case GX_C_TIME: case GX_C_TIMESTAMP:
    case GX_C_TYPE_DATE: case GX_C_TYPE_TIME: case GX_C_TYPE_TIMESTAMP:
      break;
    default:
      return GXE_VALUE_RANGE;
  }
  // The length must cover the result, not just the source: a six-byte date in a six-byte buffer is
  // refused.
  if (!data || !length || *length < sizeof(tagGXDATETIME)) return GXE_VALUE_RANGE;
  // The ODBC structures: DATE {int16 year; uint16 month, day}, TIME {uint16
  // hour, minute, second}, TIMESTAMP {int16 year; uint16 month, day, hour,
  // minute, second; uint32 fraction in nanoseconds}.
  uint16_t f[6] = {};
  uint32_t fraction = 0;
  // Fields the source does not supply stay -1, except that a time sets its date fields to 0.
  tagGXDATETIME d{-1, -1, -1, -1, -1, -1, -1, -1};
  if (cType == GX_C_DATE || cType == GX_C_TYPE_DATE) {
    std::memcpy(f, data, 6);
    d.year = static_cast<int16_t>(f[0]);
    d.month = static_cast<int16_t>(f[1]);
    d.day = static_cast<int16_t>(f[2]);
  } else if (cType == GX_C_TIME || cType == GX_C_TYPE_TIME) {
    std::memcpy(f, data, 6);
    d.year = d.month = d.day = 0;
    d.hour = static_cast<int16_t>(f[0]);
    d.minute = static_cast<int16_t>(f[1]);
    d.second = static_cast<int16_t>(f[2]);
    d.millisecond = 0;
  } else {
    std::memcpy(f, data, 12);
    std::memcpy(&fraction, data + 12, 4);
    // Nanoseconds become whole milliseconds by truncation: 123456789 gives 123.
    d = {static_cast<int16_t>(f[0]), static_cast<int16_t>(f[1]), static_cast<int16_t>(f[2]),
         static_cast<int16_t>(f[3]), static_cast<int16_t>(f[4]), static_cast<int16_t>(f[5]),
         static_cast<int16_t>(fraction / 1000000), -1};
  }
  // The source was copied out above, so overwriting it here loses nothing.
  std::memcpy(data, &d, sizeof d);
  *length = sizeof d;
  return GX_OK;
}
