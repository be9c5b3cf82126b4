/*
 * Converts values between the client library's C types and Datum, a neutral form holding an
 * integer, float, decimal, date, text or binary. Decode reads client memory into a Datum,
 * Canonicalize brings a Datum to the form of a column's type, and Encode writes one into a client
 * buffer; the To... helpers do the shared conversions. Decimals are a 128-bit integer plus a
 * scale, and dates are days since 1900-01-01 plus milliseconds of the day. Text and binary Datums
 * are views, so the client buffer or the storage string behind them must outlive them.
 */
#include "values.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace gxct {
namespace {

constexpr int32_t kMsPerDay = 86400000;

// 10^n for n from 0 to 38, the digits a decimal value holds.
__int128 Pow10(int n) {
  __int128 v = 1;
  // The cap matters: a signed 128-bit integer ends near 1.7 * 10^38, so 10^39 would overflow.
  for (int i = 0; i < n && i < kMaxPrecision; ++i) v *= 10;
  return v;
}

// v * 10^n, false when the product has more than 38 digits.
bool ScaleUp(__int128 v, int n, __int128& out) {
  if (n < 0 || n > kMaxPrecision) return false;
  // The test comes before the multiplication so that the product cannot overflow. For n = 2 the
  // bound is 10^36, and 10^36 itself is refused because it would give 39 digits.
  __int128 bound = Pow10(kMaxPrecision) / Pow10(n);
  if (v >= bound || v <= -bound) return false;
  out = v * Pow10(n);
  return true;
}

// Days between 1970-01-01 and the civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, which puts the leap day last and makes month lengths follow
  // one formula. January and February therefore belong to the year before.
  y -= m <= 2;
  // Integer division truncates toward zero, so negative years are shifted first to round down to
  // their 400-year block.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years have 146097 days, and 719468 is the distance from 0000-03-01 to 1970-01-01. For
  // 1900-01-01 the year becomes 1899, era 4, yoe 299, doy 306 and doe 109513, which gives 584388 +
  // 109513 - 719468 = -25567.
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // The reverse of DaysFromCivil: shift to the March-based origin, split off the 400-year block,
  // then find year, month and day within it.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Removes the leap days before dividing by 365. Day 0 gives doe 135080, yoe 369 and doy 306,
  // which ends as January 1 of 1969 + 1 = 1970.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

// Works out to -25567; subtracting it turns days since 1970 into days since 1900.
const int64_t kEpoch1900 = DaysFromCivil(1900, 1, 1);

bool ValidDate(int64_t y, unsigned m, unsigned d) {
  // February is listed with 29 days, and the leap test below rejects the 29th in common years:
  // 1900 is refused, 2000 accepted.
  static const unsigned kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1]) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return !(m == 2 && d == 29 && !leap);
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

bool ReadUint(std::string_view& s, size_t min_digits, size_t max_digits, int& out) {
  size_t n = 0;
  int v = 0;
  while (n < s.size() && n < max_digits && s[n] >= '0' && s[n] <= '9') v = v * 10 + (s[n++] - '0');
  // On too few digits s and out stay unchanged. Callers here ask for at most 8 digits, which keeps
  // v within an int.
  if (n < min_digits) return false;
  s.remove_prefix(n);
  out = v;
  return true;
}

bool Eat(std::string_view& s, char c) {
  if (!s.empty() && s.front() == c) {
    s.remove_prefix(1);
    return true;
  }
  return false;
}

// hh:mm[:ss[.fff|:fff]][AM|PM]
bool ParseTime(std::string_view s, int32_t& ms) {
  int h = 0, mi = 0, se = 0, frac = 0;
  if (!ReadUint(s, 1, 2, h) || !Eat(s, ':') || !ReadUint(s, 2, 2, mi)) return false;
  if (Eat(s, ':')) {
    if (!ReadUint(s, 2, 2, se)) return false;
    if (Eat(s, '.') || Eat(s, ':')) {
      size_t digits = 0;
      while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
        // Digits after the third are dropped, not rounded, so .1239 gives 123.
        if (digits < 3) frac = frac * 10 + (s.front() - '0');
        ++digits;
        s.remove_prefix(1);
      }
      if (digits == 0) return false;
      // Short fractions are scaled up to milliseconds: .5 becomes 500.
      for (size_t k = digits; k < 3; ++k) frac *= 10;
    }
  }
  s = Trim(s);
  if (s.size() == 2 && (s[1] == 'M' || s[1] == 'm')) {
    bool pm = s[0] == 'P' || s[0] == 'p';
    if (!pm && s[0] != 'A' && s[0] != 'a') return false;
    if (h < 1 || h > 12) return false;
    // The remainder handles twelve o'clock: 12 AM becomes 0 and 12 PM becomes 12, while 1 PM
    // becomes 13.
    h = h % 12 + (pm ? 12 : 0);
    s = {};
  }
  // Leftover text fails the parse. ms is written only after the checks pass, so a failure leaves
  // it alone.
  if (!s.empty() || h > 23 || mi > 59 || se > 59) return false;
  ms = ((h * 60 + mi) * 60 + se) * 1000 + frac;
  return true;
}

int MonthNumber(std::string_view name) {
  static const char* kNames[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  if (name.size() < 3) return 0;
  for (int i = 0; i < 12; ++i) {
    bool same = true;
    // Setting bit 0x20 folds ASCII capitals to lower case. Only the first three letters count, so
    // Mar and March both give 3.
    for (int k = 0; k < 3; ++k) same &= (name[k] | 0x20) == kNames[i][k];
    if (same) return i + 1;
  }
  return 0;
}

bool MakeDate(int64_t y, int m, int d, int32_t& days) {
  // The date must be checked first, because the day arithmetic would accept an impossible date and
  // give some other day. With years limited to 1 through 9999 the result fits in 32 bits.
  if (!ValidDate(y, static_cast<unsigned>(m), static_cast<unsigned>(d))) return false;
  days = static_cast<int32_t>(DaysFromCivil(y, static_cast<unsigned>(m), static_cast<unsigned>(d)) - kEpoch1900);
  return true;
}

bool ParseDecimalText(std::string_view s, Datum& out) {
  s = Trim(s);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  __int128 m = 0;
  int scale = 0, digits = 0;
  bool point = false;
  for (char c : s) {
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (c < '0' || c > '9') return false;
    // A digit after 38 significant ones is refused, which keeps m below 10^38. Leading zeros are
    // not counted.
    if (digits == kMaxPrecision) return false;
    if (m != 0 || c != '0') ++digits;
    m = m * 10 + (c - '0');
    // The scale is the number of digits after the point, so -12.50 becomes m = -1250 with scale 2.
    if (point && ++scale > kMaxPrecision) return false;
  }
  // An empty text, a lone sign and a lone point hold no digits and are refused. Exponents were
  // already refused in the loop, leaving them to callers that fall back on strtod.
  if (s.empty() || s == ".") return false;
  out.kind = Datum::kDecimal;
  out.m = negative ? -m : m;
  out.scale = scale;
  return true;
}

bool ToDecimal(const Datum& in, int scale, __int128& m, std::string& error) {
  switch (in.kind) {
    case Datum::kInt:
      if (ScaleUp(in.i, scale, m)) return true;
      break;
    case Datum::kFloat: {
      if (!std::isfinite(in.d)) break;
      // std::round takes halves away from zero, matching the decimal case below.
      long double v = std::round(static_cast<long double>(in.d) * static_cast<long double>(Pow10(scale)));
      if (std::fabs(v) >= 1e38L) break;
      m = static_cast<__int128>(v);
      return true;
    }
    case Datum::kDecimal: {
      // Widening the scale is exact but may run out of digits; narrowing it has to round.
      if (in.scale <= scale) {
        if (!ScaleUp(in.m, scale - in.scale, m)) break;
      } else if (in.scale - scale > kMaxPrecision) {
        m = 0;
      } else {
        __int128 div = Pow10(in.scale - scale);
        __int128 q = in.m / div, r = in.m % div;
        // Rounds halves away from zero. Going from 1.25 to one decimal, 125 / 10 leaves q = 12 and
        // r = 5, so q becomes 13; -125 becomes -13 in the same way.
        if (r * 2 >= div) ++q;
        else if (r * 2 <= -div) --q;
        m = q;
      }
      return true;
    }
    case Datum::kText: {
      Datum parsed;
      // Plain decimal text is taken digit by digit, so it keeps digits a double would lose. Forms
      // such as 1.5e3 fail there and go through strtod instead.
      if (ParseDecimalText(in.bytes, parsed)) return ToDecimal(parsed, scale, m, error);
      double d = 0;
      std::string text(Trim(in.bytes));
      char* end = nullptr;
      d = std::strtod(text.c_str(), &end);
      if (text.empty() || *end != '\0') {
        error = "text is not a number";
        return false;
      }
      Datum f;
      f.kind = Datum::kFloat;
      f.d = d;
      return ToDecimal(f, scale, m, error);
    }
    default: break;
  }
  error = "value cannot be converted to a number";
  return false;
}

bool ToInt(const Datum& in, int64_t& v, std::string& error) {
  switch (in.kind) {
    case Datum::kInt: v = in.i; return true;
    case Datum::kFloat:
      // The limit lies just under 2^63, about 9.223e18, because casting a larger double to int64_t
      // is undefined.
      if (!std::isfinite(in.d) || std::fabs(in.d) >= 9.2e18) break;
      v = static_cast<int64_t>(std::trunc(in.d));
      return true;
    case Datum::kDecimal: {
      // Division cuts toward zero like trunc above, so 2.9 gives 2 and -2.9 gives -2.
      __int128 q = in.m / Pow10(in.scale);
      if (q > std::numeric_limits<int64_t>::max() || q < std::numeric_limits<int64_t>::min()) break;
      v = static_cast<int64_t>(q);
      return true;
    }
    case Datum::kText: {
      std::string_view s = Trim(in.bytes);
      // from_chars does not accept a leading plus sign, so it is removed first.
      if (!s.empty() && s.front() == '+') s.remove_prefix(1);
      auto r = std::from_chars(s.data(), s.data() + s.size(), v);
      if (!s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size()) return true;
      Datum d;
      // Text with a fraction takes this route: "12.7" gives 12. Exponent forms are refused here,
      // although ToDecimal and ToFloat accept them.
      if (ParseDecimalText(in.bytes, d)) return ToInt(d, v, error);
      error = "text is not a whole number";
      return false;
    }
    default: break;
  }
  error = "value cannot be converted to an integer";
  return false;
}

bool ToFloat(const Datum& in, double& v, std::string& error) {
  switch (in.kind) {
    case Datum::kInt: v = static_cast<double>(in.i); return true;
    case Datum::kFloat: v = in.d; return true;
    case Datum::kDecimal:
      // Both parts go through long double, so rounding to double happens on the quotient.
      v = static_cast<double>(static_cast<long double>(in.m) / static_cast<long double>(Pow10(in.scale)));
      return true;
    case Datum::kText: {
      std::string text(Trim(in.bytes));
      char* end = nullptr;
      v = std::strtod(text.c_str(), &end);
      if (!text.empty() && *end == '\0') return true;
      error = "text is not a number";
      return false;
    }
    default: break;
  }
  error = "value cannot be converted to a float";
  return false;
}

bool ToDate(const Datum& in, int32_t& days, int32_t& ms, std::string& error) {
  // Only dates and date-like text convert; numbers are not read as day counts.
  if (in.kind == Datum::kDate) {
    days = in.days;
    ms = in.ms;
    return true;
  }
  if (in.kind == Datum::kText && ParseDateTime(in.bytes, days, ms)) return true;
  error = "value cannot be converted to a date";
  return false;
}

std::string DecimalText(__int128 m, int scale) {
  bool negative = m < 0;
  // Adding 1 before the negation and again after it avoids overflow for the lowest 128-bit value,
  // whose positive does not fit.
  unsigned __int128 u = negative ? static_cast<unsigned __int128>(-(m + 1)) + 1 : static_cast<unsigned __int128>(m);
  char digits[64];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(u % 10));
    u /= 10;
  } while (u != 0);
  while (n <= scale) digits[n++] = '0';
  std::string out;
  if (negative) out += '-';
  for (int k = n - 1; k >= 0; --k) {
    out += digits[k];
    // Digits are stored lowest first and padded with zeros until one stands before the point. For
    // m = -5 and scale 2 the digits are 5, 0, 0, and the result is -0.05.
    if (k == scale && scale > 0) out += '.';
  }
  return out;
}

std::string Hex(std::string_view bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

bool Unhex(std::string_view s, std::string& out) {
  s = Trim(s);
  // The 0x prefix is optional; Hex writes none. Text with no digits gives zero bytes and succeeds.
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
  auto nib = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  out.clear();
  size_t i = 0;
  if (s.size() % 2) {  // an odd count reads as a leading 0
    if (nib(s[0]) < 0) return false;
    out += static_cast<char>(nib(s[0]));
    i = 1;
  }
  for (; i < s.size(); i += 2) {
    int a = nib(s[i]), b = nib(s[i + 1]);
    if (a < 0 || b < 0) return false;
    out += static_cast<char>(a * 16 + b);
  }
  return true;
}

std::string FloatText(double d) {
  char buf[64];
  // Without a precision, to_chars writes the shortest text that reads back as the same double, so
  // 0.1 stays 0.1.
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, r.ptr);
}

// The text form of any value (the char destinations).
bool TextOf(const Datum& in, std::string& storage, std::string_view& text, std::string& error) {
  switch (in.kind) {
    // Text is passed on as a view without a copy. The other kinds build their text in storage,
    // which the caller must keep while using the view.
    case Datum::kText: text = in.bytes; return true;
    case Datum::kBinary: storage = Hex(in.bytes); break;
    case Datum::kInt: storage = std::to_string(in.i); break;
    case Datum::kFloat: storage = FloatText(in.d); break;
    case Datum::kDecimal: storage = DecimalText(in.m, in.scale); break;
    case Datum::kDate: storage = FormatDateTime(in.days, in.ms); break;
    default: error = "no value"; return false;
  }
  text = storage;
  return true;
}

EncodeResult PutBytes(std::string_view bytes, const CS_DATAFMT& dst, bool is_char, void* out, CS_INT* outlen,
                      CS_INT* fulllen) {
  // Reports the length of the uncut value, so a caller can see how much room it needed.
  if (fulllen) *fulllen = static_cast<CS_INT>(bytes.size());
  CS_INT room = dst.maxlength;
  if (room < 0) room = 0;
  bool nullterm = is_char && (dst.format & CS_FMT_NULLTERM);
  // One byte is held back for the terminator. "hello" into 4 bytes with CS_FMT_NULLTERM writes
  // "hel" and a zero, sets outlen to 4 and fulllen to 5, and reports truncation.
  size_t usable = static_cast<size_t>(room) - (nullterm && room > 0 ? 1 : 0);
  if (nullterm && room == 0) usable = 0;
  size_t n = std::min(bytes.size(), usable);
  char* p = static_cast<char*>(out);
  if (n) std::memcpy(p, bytes.data(), n);
  size_t written = n;
  if (nullterm && room > 0) {
    p[n] = '\0';
    written = n + 1;  // the terminator counts as copied
  }
  if (is_char && (dst.format & CS_FMT_PADBLANK)) {
    // Padding fills the rest of the buffer, so outlen becomes the whole room and not the value's
    // length. Blank padding applies to character types only.
    std::memset(p + n, ' ', static_cast<size_t>(room) - n);
    written = static_cast<size_t>(room);
  } else if (dst.format & CS_FMT_PADNULL) {
    std::memset(p + n, 0, static_cast<size_t>(room) - n);
    written = static_cast<size_t>(room);
  }
  if (outlen) *outlen = static_cast<CS_INT>(written);
  // With no room for the terminator even an empty text counts as truncated.
  bool truncated = n < bytes.size() || (nullterm && room == 0);
  return truncated ? EncodeResult::kTruncated : EncodeResult::kOk;
}

EncodeResult PutVarStruct(std::string_view bytes, void* out, CS_INT* outlen, CS_INT* fulllen) {
  CS_VARCHAR* v = static_cast<CS_VARCHAR*>(out);  // same layout as CS_VARBINARY
  // The array in the struct sets the limit here, not maxlength, so the caller's buffer must hold a
  // whole CS_VARCHAR.
  size_t n = std::min(bytes.size(), sizeof v->str);
  if (n) std::memcpy(v->str, bytes.data(), n);
  v->len = static_cast<CS_SMALLINT>(n);
  // outlen is the size of the struct, while fulllen is the byte count of the value.
  if (outlen) *outlen = static_cast<CS_INT>(sizeof(CS_VARCHAR));
  if (fulllen) *fulllen = static_cast<CS_INT>(bytes.size());
  return n < bytes.size() ? EncodeResult::kTruncated : EncodeResult::kOk;
}

template <typename T>
EncodeResult PutFixed(T v, void* out, CS_INT* outlen, CS_INT* fulllen) {
  // Copied bytewise because the client's buffer may not be aligned for T.
  std::memcpy(out, &v, sizeof v);
  if (outlen) *outlen = sizeof v;
  if (fulllen) *fulllen = sizeof v;
  return EncodeResult::kOk;
}

EncodeResult Fail(std::string& error, const std::string& text) {
  error = text;
  return EncodeResult::kFailed;
}

int FormatPrecision(const CS_DATAFMT& f) {
  // A precision outside 1 to kMaxPrecision falls back to the default; likewise an unusable scale
  // becomes 0 below.
  return f.precision > 0 && f.precision <= kMaxPrecision ? f.precision : CS_DEF_PREC;
}
int FormatScale(const CS_DATAFMT& f, int precision) {
  return f.scale >= 0 && f.scale <= precision ? f.scale : 0;
}

}  // namespace

bool IsCharType(CS_INT t) {
  return t == CS_CHAR_TYPE || t == CS_LONGCHAR_TYPE || t == CS_TEXT_TYPE || t == CS_VARCHAR_TYPE;
}
bool IsBinaryType(CS_INT t) {
  return t == CS_BINARY_TYPE || t == CS_LONGBINARY_TYPE || t == CS_IMAGE_TYPE || t == CS_VARBINARY_TYPE;
}
bool IsLongType(CS_INT t) {
  return t == CS_LONGCHAR_TYPE || t == CS_LONGBINARY_TYPE || t == CS_TEXT_TYPE || t == CS_IMAGE_TYPE;
}
bool IsKnownType(CS_INT t) { return t >= CS_CHAR_TYPE && t <= CS_VARBINARY_TYPE; }

CS_INT FixedLength(CS_INT t) {
  switch (t) {
    case CS_TINYINT_TYPE: case CS_BIT_TYPE: return 1;
    case CS_SMALLINT_TYPE: return 2;
    case CS_INT_TYPE: case CS_REAL_TYPE: case CS_DATETIME4_TYPE: case CS_MONEY4_TYPE: return 4;
    case CS_FLOAT_TYPE: case CS_DATETIME_TYPE: case CS_MONEY_TYPE: return 8;
    case CS_NUMERIC_TYPE: case CS_DECIMAL_TYPE: return sizeof(CS_NUMERIC);
    // 0 stands for a type without a fixed size, and Decode skips its length check on it.
    default: return 0;
  }
}

int NumericBytes(int precision) {
  if (precision < 1) precision = 1;
  if (precision > kMaxPrecision) precision = kMaxPrecision;
  // Counts the bytes needed for the largest value of that precision: 99 takes 1 byte, 999 takes 2,
  // and 38 digits take 16. Decode and Encode both use this count, so they agree on where the last
  // byte lies.
  unsigned __int128 max = static_cast<unsigned __int128>(Pow10(precision)) - 1;
  int bytes = 0;
  while (max) {
    ++bytes;
    max >>= 8;
  }
  return bytes;
}

bool Decode(CS_INT type, const void* data, CS_INT length, const CS_DATAFMT* format, bool var_struct,
            Datum& out, std::string& error) {
  out = Datum{};
  if (!data) return true;  // null
  const unsigned char* p = static_cast<const unsigned char*>(data);
  CS_INT fixed = FixedLength(type);
  // Negative lengths and CS_UNUSED mean the size was not given. Numeric types are left out and are
  // copied below as a whole struct, so the caller must supply one.
  if (fixed && type != CS_NUMERIC_TYPE && type != CS_DECIMAL_TYPE && length >= 0 && length != CS_UNUSED &&
      length < fixed) {
    error = "value is shorter than its type";
    return false;
  }
  // Client pointers may be unaligned, so values are copied out instead of read through a cast.
  auto load = [&](auto& v) { std::memcpy(&v, p, sizeof v); };
  switch (type) {
    case CS_CHAR_TYPE: case CS_LONGCHAR_TYPE: case CS_TEXT_TYPE:
    case CS_BINARY_TYPE: case CS_LONGBINARY_TYPE: case CS_IMAGE_TYPE:
    case CS_VARCHAR_TYPE: case CS_VARBINARY_TYPE: {
      size_t n;
      // The varying types arrive in two shapes: a struct with its own length, or plain bytes
      // measured by the length argument.
      if ((type == CS_VARCHAR_TYPE || type == CS_VARBINARY_TYPE) && var_struct) {
        const CS_VARCHAR* v = static_cast<const CS_VARCHAR*>(data);
        if (v->len < 0 || static_cast<size_t>(v->len) > sizeof v->str) {
          error = "bad length in a varying value";
          return false;
        }
        out.bytes = std::string_view(v->str, static_cast<size_t>(v->len));
      } else {
        // CS_NULLTERM has to be tested before the negative lengths are refused.
        if (length == CS_NULLTERM) n = std::strlen(static_cast<const char*>(data));
        else if (length < 0) {
          error = "bad length";
          return false;
        } else n = static_cast<size_t>(length);
        out.bytes = std::string_view(static_cast<const char*>(data), n);
      }
      out.kind = IsCharType(type) ? Datum::kText : Datum::kBinary;
      return true;
    }
    case CS_TINYINT_TYPE: out.kind = Datum::kInt; out.i = p[0]; return true;
    case CS_BIT_TYPE: out.kind = Datum::kInt; out.i = p[0] ? 1 : 0; return true;
    case CS_SMALLINT_TYPE: { CS_SMALLINT v; load(v); out.kind = Datum::kInt; out.i = v; return true; }
    case CS_INT_TYPE: { CS_INT v; load(v); out.kind = Datum::kInt; out.i = v; return true; }
    case CS_REAL_TYPE: { CS_REAL v; load(v); out.kind = Datum::kFloat; out.d = v; return true; }
    case CS_FLOAT_TYPE: { CS_FLOAT v; load(v); out.kind = Datum::kFloat; out.d = v; return true; }
    case CS_MONEY_TYPE: {
      CS_MONEY v; load(v);
      out.kind = Datum::kDecimal;
      // The high half carries the sign, and the low half is unsigned so that it does not extend
      // its top bit. A high half of -1 with a low half of 0xFFFFFFFF gives -1, meaning -0.0001 at
      // scale 4.
      out.m = static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(v.mnyhigh)) << 32) | v.mnylow);
      out.scale = 4;
      return true;
    }
    case CS_MONEY4_TYPE: { CS_MONEY4 v; load(v); out.kind = Datum::kDecimal; out.m = v.mny4; out.scale = 4; return true; }
    case CS_DATETIME_TYPE: {
      CS_DATETIME v; load(v);
      if (v.dttime < 0 || v.dttime >= 300 * 86400) { error = "bad time in a datetime"; return false; }
      out.kind = Datum::kDate;
      out.days = v.dtdays;
      // Time counts in 1/300 second, and adding 1 before dividing by 3 rounds to the nearest
      // millisecond. Ticks 1, 2 and 3 give 3, 7 and 10 ms, and the last tick of the day gives
      // 86399997.
      out.ms = static_cast<int32_t>((static_cast<int64_t>(v.dttime) * 10 + 1) / 3);
      return true;
    }
    case CS_DATETIME4_TYPE: {
      CS_DATETIME4 v; load(v);
      if (v.minutes >= 1440) { error = "bad time in a smalldatetime"; return false; }
      out.kind = Datum::kDate;
      out.days = v.days;
      out.ms = v.minutes * 60000;
      return true;
    }
    case CS_NUMERIC_TYPE: case CS_DECIMAL_TYPE: {
      CS_NUMERIC v;
      std::memcpy(&v, p, sizeof v);
      int precision = v.precision, scale = v.scale;
      if (precision < 1 || precision > kMaxPrecision) {
        // A precision out of range in the struct means the struct does not describe itself, so the
        // format supplies both numbers.
        precision = format ? format->precision : 0;
        scale = format ? format->scale : 0;
      }
      if (precision < 1 || precision > kMaxPrecision || scale < 0 || scale > precision) {
        error = "numeric precision or scale out of range";
        return false;
      }
      int bytes = NumericBytes(precision);
      unsigned __int128 mag = 0;
      // Byte 0 is the sign; the magnitude follows with its highest byte first.
      for (int k = 0; k < bytes; ++k) mag = (mag << 8) | v.array[1 + k];
      // The bytes can hold more than the precision allows: with precision 2, one byte could say
      // 255, but 100 and above are refused.
      if (mag >= static_cast<unsigned __int128>(Pow10(precision))) {
        error = "numeric value exceeds its precision";
        return false;
      }
      out.kind = Datum::kDecimal;
      out.m = v.array[0] ? -static_cast<__int128>(mag) : static_cast<__int128>(mag);
      out.scale = scale;
      return true;
    }
    default:
      error = "unsupported data type " + std::to_string(type);
      return false;
  }
}

EncodeResult Encode(const Datum& in, const CS_DATAFMT& dst, bool var_struct, void* out, CS_INT* outlen,
                    CS_INT* fulllen, std::string& error) {
  // A null has no representation in the output buffer, so callers must deal with it before
  // calling.
  if (in.kind == Datum::kNull) return Fail(error, "no value");
  CS_INT type = dst.datatype;
  if (IsCharType(type)) {
    std::string storage;
    std::string_view text;
    if (!TextOf(in, storage, text, error)) return EncodeResult::kFailed;
    if (type == CS_VARCHAR_TYPE && var_struct) return PutVarStruct(text, out, outlen, fulllen);
    return PutBytes(text, dst, true, out, outlen, fulllen);
  }
  if (IsBinaryType(type)) {
    std::string storage;
    std::string_view bytes;
    if (in.kind == Datum::kBinary) bytes = in.bytes;
    else if (in.kind == Datum::kText) {
      // Text going to a binary type is read as hex digits, whereas Canonicalize keeps the bytes of
      // the text as they are.
      if (!Unhex(in.bytes, storage)) return Fail(error, "text is not hexadecimal");
      bytes = storage;
    } else {
      return Fail(error, "value cannot be converted to binary");
    }
    if (type == CS_VARBINARY_TYPE && var_struct) return PutVarStruct(bytes, out, outlen, fulllen);
    return PutBytes(bytes, dst, false, out, outlen, fulllen);
  }
  switch (type) {
    case CS_TINYINT_TYPE: case CS_SMALLINT_TYPE: case CS_INT_TYPE: case CS_BIT_TYPE: {
      int64_t v;
      if (in.kind == Datum::kDate || in.kind == Datum::kBinary || !ToInt(in, v, error)) {
        return Fail(error, error.empty() ? "value cannot be converted to an integer" : error);
      }
      // The value was already cut to an integer, so -3 gives 1 but 0.5 gives 0.
      if (type == CS_BIT_TYPE) return PutFixed<CS_BIT>(v != 0, out, outlen, fulllen);
      if (type == CS_TINYINT_TYPE) {
        if (v < 0 || v > 255) return Fail(error, "value out of range for tinyint");
        return PutFixed<CS_TINYINT>(static_cast<CS_TINYINT>(v), out, outlen, fulllen);
      }
      if (type == CS_SMALLINT_TYPE) {
        if (v < -32768 || v > 32767) return Fail(error, "value out of range for smallint");
        return PutFixed<CS_SMALLINT>(static_cast<CS_SMALLINT>(v), out, outlen, fulllen);
      }
      if (v < std::numeric_limits<CS_INT>::min() || v > std::numeric_limits<CS_INT>::max()) {
        return Fail(error, "value out of range for int");
      }
      return PutFixed<CS_INT>(static_cast<CS_INT>(v), out, outlen, fulllen);
    }
    case CS_REAL_TYPE: case CS_FLOAT_TYPE: {
      double v;
      if (!ToFloat(in, v, error)) return EncodeResult::kFailed;
      if (type == CS_REAL_TYPE) return PutFixed<CS_REAL>(static_cast<CS_REAL>(v), out, outlen, fulllen);
      return PutFixed<CS_FLOAT>(v, out, outlen, fulllen);
    }
    case CS_MONEY_TYPE: case CS_MONEY4_TYPE: {
      __int128 m;
      // Money has four decimals, so 1.23456 is rounded to 12346, meaning 1.2346.
      if (!ToDecimal(in, 4, m, error)) return EncodeResult::kFailed;
      if (type == CS_MONEY4_TYPE) {
        if (m < std::numeric_limits<CS_INT>::min() || m > std::numeric_limits<CS_INT>::max()) {
          return Fail(error, "value out of range for smallmoney");
        }
        CS_MONEY4 v{static_cast<CS_INT>(m)};
        return PutFixed(v, out, outlen, fulllen);
      }
      if (m < std::numeric_limits<int64_t>::min() || m > std::numeric_limits<int64_t>::max()) {
        return Fail(error, "value out of range for money");
      }
      // Splits the value into the two halves that Decode joins; going through unsigned types keeps
      // the bits of negative amounts.
      uint64_t u = static_cast<uint64_t>(static_cast<int64_t>(m));
      CS_MONEY v{static_cast<CS_INT>(static_cast<uint32_t>(u >> 32)), static_cast<CS_UINT>(u & 0xFFFFFFFFu)};
      return PutFixed(v, out, outlen, fulllen);
    }
    case CS_NUMERIC_TYPE: case CS_DECIMAL_TYPE: {
      int precision = FormatPrecision(dst), scale = FormatScale(dst, precision);
      __int128 m;
      if (!ToDecimal(in, scale, m, error)) return EncodeResult::kFailed;
      __int128 limit = Pow10(precision);
      // Checked after rounding, which can add a digit: 999.995 for numeric(5,2) rounds to 100000,
      // reaches 10^5 and is refused.
      if (m >= limit || m <= -limit) return Fail(error, "value exceeds the numeric precision");
      CS_NUMERIC v;
      std::memset(&v, 0, sizeof v);
      v.precision = static_cast<unsigned char>(precision);
      v.scale = static_cast<unsigned char>(scale);
      v.array[0] = m < 0 ? 1 : 0;
      unsigned __int128 mag = static_cast<unsigned __int128>(m < 0 ? -m : m);
      int bytes = NumericBytes(precision);
      // Filled from the last byte back, so the highest byte comes first. With precision 5 there
      // are 3 bytes, and 258 is stored as 0, 1, 2.
      for (int k = bytes; k >= 1; --k) {
        v.array[k] = static_cast<unsigned char>(mag & 0xFF);
        mag >>= 8;
      }
      return PutFixed(v, out, outlen, fulllen);
    }
    case CS_DATETIME_TYPE: case CS_DATETIME4_TYPE: {
      int32_t days, ms;
      if (!ToDate(in, days, ms, error)) return EncodeResult::kFailed;
      if (type == CS_DATETIME4_TYPE) {
        // Rounds to the nearest minute. 23:59:30 gives 1440, which is not a valid minute of the
        // day and so moves to midnight of the next day.
        int32_t minutes = (ms + 30000) / 60000;
        if (minutes == 1440) {
          minutes = 0;
          ++days;
        }
        // The day count is an unsigned 16-bit number, which covers 1900-01-01 to 2079-06-06.
        if (days < 0 || days > 65535) return Fail(error, "date out of range for smalldatetime");
        CS_DATETIME4 v{static_cast<CS_USHORT>(days), static_cast<CS_USHORT>(minutes)};
        return PutFixed(v, out, outlen, fulllen);
      }
      int32_t ticks = static_cast<int32_t>((static_cast<int64_t>(ms) * 3 + 5) / 10);
      // 23:59:59.999 rounds up to 25920000 ticks, one past the end of the day, and is held at the
      // last tick so the date does not change.
      if (ticks >= 300 * 86400) ticks = 300 * 86400 - 1;
      CS_DATETIME v{days, ticks};
      return PutFixed(v, out, outlen, fulllen);
    }
    default:
      return Fail(error, "unsupported data type " + std::to_string(type));
  }
}

bool Canonicalize(const Datum& in, const CS_DATAFMT& column, Datum& out, std::string& storage,
                  std::string& error) {
  CS_INT t = column.datatype;
  if (in.kind == Datum::kNull) {
    out = in;
    return true;
  }
  if (IsCharType(t)) {
    out.kind = Datum::kText;
    std::string_view text;
    if (!TextOf(in, storage, text, error)) return false;
    // The view may point into storage or into the input's own bytes, so both must live as long as
    // out.
    out.bytes = text;
    return true;
  }
  if (IsBinaryType(t)) {
    out.kind = Datum::kBinary;
    out.bytes = in.bytes;
    if (in.kind == Datum::kText || in.kind == Datum::kBinary) return true;
    return TextOf(in, storage, out.bytes, error);  // a number in a binary column: its text
  }
  switch (t) {
    case CS_TINYINT_TYPE: case CS_SMALLINT_TYPE: case CS_INT_TYPE: case CS_BIT_TYPE:
      if (in.kind == Datum::kInt) {
        out = in;
        if (t == CS_BIT_TYPE) out.i = in.i != 0;
        return true;
      }
      out.kind = Datum::kInt;
      // Checks for 64 bits only; the narrower ranges of int, smallint and tinyint are enforced in
      // Encode.
      return ToInt(in, out.i, error);
    case CS_REAL_TYPE: case CS_FLOAT_TYPE:
      out.kind = Datum::kFloat;
      if (!ToFloat(in, out.d, error)) return false;
      // Passing through float drops the digits a real column cannot hold, so the value equals what
      // a client reads back.
      if (t == CS_REAL_TYPE) out.d = static_cast<float>(out.d);
      return true;
    case CS_MONEY_TYPE: case CS_MONEY4_TYPE: case CS_NUMERIC_TYPE: case CS_DECIMAL_TYPE: {
      int precision = t == CS_NUMERIC_TYPE || t == CS_DECIMAL_TYPE ? FormatPrecision(column) : 19;
      int scale = t == CS_NUMERIC_TYPE || t == CS_DECIMAL_TYPE ? FormatScale(column, precision) : 4;
      out.kind = Datum::kDecimal;
      out.scale = scale;
      // Fixes the scale only. Encode is where the result is compared with the precision.
      return ToDecimal(in, scale, out.m, error);
    }
    case CS_DATETIME_TYPE: case CS_DATETIME4_TYPE:
      out.kind = Datum::kDate;
      if (!ToDate(in, out.days, out.ms, error)) return false;
      if (t == CS_DATETIME4_TYPE) out.ms = (out.ms + 30000) / 60000 * 60000;
      else out.ms = static_cast<int32_t>(((static_cast<int64_t>(out.ms) * 3 + 5) / 10 * 10 + 1) / 3);  // 1/300 s
      // Rounding can reach 24:00, for example from 23:59:59.999, and the date then moves on by one
      // so that ms stays below a full day.
      if (out.ms >= kMsPerDay) {
        out.ms -= kMsPerDay;
        ++out.days;
      }
      return true;
    default:
      error = "unsupported column type";
      return false;
  }
}

bool ParseDateTime(std::string_view text, int32_t& days, int32_t& ms) {
  std::string_view s = Trim(text);
  if (s.empty() || s.size() > 64) return false;
  // Defaults for the parts the text leaves out: day 0 is 1900-01-01 and ms 0 is midnight. They are
  // set before parsing, so a failed call may have changed both.
  days = 0;
  ms = 0;
  int y = 0, mo = 0, d = 0;
  if (std::isalpha(static_cast<unsigned char>(s[0]))) {  // Mon dd yyyy [time]
    mo = MonthNumber(s);
    if (!mo) return false;
    while (!s.empty() && std::isalpha(static_cast<unsigned char>(s[0]))) s.remove_prefix(1);
    s = Trim(s);
    if (!ReadUint(s, 1, 2, d)) return false;
    // The comma is optional, so "Jan 5, 2024" and "Jan 5 2024" read alike.
    Eat(s, ',');
    s = Trim(s);
    if (!ReadUint(s, 4, 4, y)) return false;
    if (!MakeDate(y, mo, d, days)) return false;
    s = Trim(s);
    return s.empty() || ParseTime(s, ms);
  }
  // Reading from a copy leaves s at its start, so the time-only case can parse it again. The
  // number of digits taken then selects the form.
  std::string_view probe = s;
  int first = 0;
  if (!ReadUint(probe, 1, 8, first)) return false;
  size_t digits = s.size() - probe.size();
  if (!probe.empty() && probe.front() == ':') return ParseTime(s, ms);  // time alone: 1900-01-01
  if (digits == 8 && (probe.empty() || probe.front() == ' ')) {  // yyyymmdd
    // 20240305 splits into 2024, 3 and 5.
    y = first / 10000;
    mo = first / 100 % 100;
    d = first % 100;
    s = probe;
  } else if (digits == 4 && (Eat(probe, '-') || Eat(probe, '/'))) {
    y = first;
    // Month and day may have one digit, and either separator is accepted in both places, so
    // 2024/3/5 works too.
    if (!ReadUint(probe, 1, 2, mo) || !(Eat(probe, '-') || Eat(probe, '/')) || !ReadUint(probe, 1, 2, d)) {
      return false;
    }
    s = probe;
  } else {
    return false;
  }
  if (!MakeDate(y, mo, d, days)) return false;
  if (!s.empty() && (s.front() == 'T' || s.front() == ' ')) s.remove_prefix(1);
  s = Trim(s);
  return s.empty() || ParseTime(s, ms);
}

std::string FormatDateTime(int32_t days, int32_t ms) {
  int64_t y;
  unsigned m, d;
  // The sum is 64-bit because of kEpoch1900, so it cannot overflow. The text built below has the
  // yyyy-mm-dd form that ParseDateTime reads back.
  CivilFromDays(days + kEpoch1900, y, m, d);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02u %02d:%02d:%02d.%03d", static_cast<long long>(y), m, d,
                ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
  return buf;
}

void CrackDate(int32_t days, int32_t ms, CS_DATEREC* rec, bool with_fraction) {
  int64_t y;
  unsigned m, d;
  CivilFromDays(days + kEpoch1900, y, m, d);
  rec->dateyear = static_cast<CS_INT>(y);
  // Months count from 0 here, while the day of the month and the day of the year count from 1.
  rec->datemonth = static_cast<CS_INT>(m) - 1;
  rec->datedmonth = static_cast<CS_INT>(d);
  // The distance from January 1 plus one, so February 1 gives 32.
  rec->datedyear = static_cast<CS_INT>(DaysFromCivil(y, m, d) - DaysFromCivil(y, 1, 1) + 1);
  // 1900-01-01 was a Monday; 0 is Sunday.
  rec->datedweek = static_cast<CS_INT>(((days % 7) + 7 + 1) % 7);
  rec->datehour = ms / 3600000;
  rec->dateminute = ms / 60000 % 60;
  rec->datesecond = ms / 1000 % 60;
  rec->datemsecond = ms % 1000;
  rec->datetzone = 0;
  // These two fields are left untouched otherwise, so the caller decides whether its record has
  // them.
  if (with_fraction) {
    rec->datesecfrac = ms % 1000;
    rec->datesecprec = 3;
  }
}

}  // namespace gxct
