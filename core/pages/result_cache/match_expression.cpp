// The alternatives reader behind MatchExpression, one reader per kind of value.
#include "match_expression.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <utility>

namespace {

// Walks the alternatives: `read` takes one bound at p (advancing it) and
// fails when there is none; `contains(low, high)` tests the value.
template <class Bound, class Read, class Contains>
bool MatchAlternatives(const char* p, Read read, Contains contains) {
  for (;;) {
    Bound low{};
    if (!read(p, low)) return false;
    Bound high = low;
    if (*p == '-') {
      ++p;
      if (!read(p, high)) return false;
    }
    if (contains(low, high)) return true;
    if (*p != '|') return false;
    ++p;
  }
}

bool ReadSigned(const char*& p, long& out) {
  char* end = nullptr;
  errno = 0;
  out = std::strtol(p, &end, 0);
  if (end == p || errno == ERANGE) return false;
  p = end;
  return true;
}

bool ReadUnsigned(const char*& p, unsigned long& out) {
  while (*p == ' ' || *p == '\t') ++p;
  if (*p == '-') return false;  // strtoul would wrap it onto a huge number
  char* end = nullptr;
  errno = 0;
  out = std::strtoul(p, &end, 0);
  if (end == p || errno == ERANGE) return false;
  p = end;
  return true;
}

bool ReadDouble(const char*& p, double& out) {
  char* end = nullptr;
  out = std::strtod(p, &end);
  if (end == p) return false;
  p = end;
  return true;
}

bool ReadChar(const char*& p, char& out) {
  if (*p == '\\') ++p;
  if (*p == '\0') return false;
  out = *p++;
  return true;
}

// Numeric bounds must fit the compared width: one that does not (read past
// the range, or negative for an unsigned value) accepts nothing, instead of
// wrapping onto a small number. Byte bounds are characters, taken as the
// value's kind of byte.
template <class T>
auto Within(T value) {
  return [value](auto low, auto high) {
    using Bound = decltype(low);
    if constexpr (std::is_integral_v<Bound> && !std::is_same_v<Bound, char>) {
      if (!std::in_range<T>(low) || !std::in_range<T>(high)) return false;
    }
    return static_cast<T>(low) <= value && value <= static_cast<T>(high);
  };
}

bool MatchText(const char* expression, const char* text) {
  if (!text) return false;
  const size_t length = std::strlen(text);
  for (const char* p = expression;;) {
    const char* bar = std::strchr(p, '|');
    const size_t alternative = bar ? static_cast<size_t>(bar - p) : std::strlen(p);
    if (alternative == length && std::memcmp(p, text, length) == 0) return true;
    if (!bar) return false;
    p = bar + 1;
  }
}

}  // namespace

bool MatchExpression(const std::string& expression, const tagGXVAL& value) {
  if (expression == "*") return true;
  const char* p = expression.c_str();
  switch (value.vt & GXVT_TYPEMASK) {
    case GXVT_I2: return MatchAlternatives<long>(p, ReadSigned, Within<int16_t>(value.iVal));
    case GXVT_I4:
    case GXVT_ERROR: return MatchAlternatives<long>(p, ReadSigned, Within<int32_t>(value.lVal));
    case GXVT_R4: return MatchAlternatives<double>(p, ReadDouble, Within<float>(value.fltVal));
    case GXVT_R8: return MatchAlternatives<double>(p, ReadDouble, Within<double>(value.dblVal));
    case GXVT_BOOL:
      // Booleans are 16-bit values in this library's lists: compared
      // zero-extended in the 32-bit word, as their key bytes hold them.
      return MatchAlternatives<unsigned long>(p, ReadUnsigned, Within<uint32_t>(value.uiVal));
    case GXVT_UI2: return MatchAlternatives<unsigned long>(p, ReadUnsigned, Within<uint16_t>(value.uiVal));
    case GXVT_UI4: return MatchAlternatives<unsigned long>(p, ReadUnsigned, Within<uint32_t>(value.ulVal));
    case GXVT_I1: return MatchAlternatives<char>(p, ReadChar, Within<int8_t>(value.cVal));
    case GXVT_UI1: return MatchAlternatives<char>(p, ReadChar, Within<uint8_t>(value.bVal));
    case GXVT_STR:
    case GXVT_STR2: return MatchText(p, value.pstrVal);
    default: return false;
  }
}
