// How the drivers' result sets read a value held as text: a leading decimal
// integer, a decimal number in the C locale, and a text copied into a
// caller's buffer.
#pragma once

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

// A decimal integer as strtol reads one: leading blanks, a sign, digits up
// to the first other character; none give 0, digits past the range the
// value so far.
inline int64_t GXLeadingInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    if (value > (INT64_MAX - 9) / 10) break;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

// A decimal text as a double in the C locale (leading blanks allowed); false
// when it holds no number.
inline bool GXDecimalText(std::string_view text, double* out) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  const auto [end, error] = std::from_chars(text.data() + i, text.data() + text.size(), *out);
  return error == std::errc() && end != text.data() + i;
}

// `text` cut to `size` - 1 bytes and terminated (nothing for size 0).
inline void GXCopyTerminated(std::string_view text, char* buffer, unsigned long size) {
  if (!size) return;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  if (n) std::memcpy(buffer, text.data(), n);  // an empty view's data may be null
  buffer[n] = 0;
}
