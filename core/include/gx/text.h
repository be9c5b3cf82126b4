// Small text helpers written once for every parser of the system.
#pragma once

#include <cstdint>
#include <string_view>

namespace gx::text {

// `text` without the characters of `blanks` at either end.
constexpr std::string_view Trim(std::string_view text, std::string_view blanks = " \t") {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// A whole decimal number: digits only (no sign, no blanks, at least one),
// at most `max`. False, with *out untouched, for anything else.
constexpr bool ParseDecimal(std::string_view text, uint32_t max, uint32_t* out) {
  if (text.empty()) return false;
  uint64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + static_cast<uint64_t>(c - '0');
    if (n > max) return false;
  }
  *out = static_cast<uint32_t>(n);
  return true;
}

}  // namespace gx::text
