/*
 * Converts integers and doubles to and from a base-100 number format of variable length. Both
 * encoders reduce the value to decimal digits and a power of ten and hand them to encode_digits,
 * which writes an exponent byte and one byte per pair of digits. decode_number reverses this
 * through decimal text, and also reports an integer when the value is whole and short enough.
 */
#include "number_format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace gxoci {
namespace {

// Encodes the decimal digits `digits` (no leading zero) of the value
// 0.digits × 10^exp10 with the given sign.
size_t encode_digits(bool negative, std::string digits, int exp10, uint8_t out[kNumberBytes]) {
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  // Zero has no digits left after trimming and is the single byte 0x80.
  if (digits.empty()) {
    out[0] = 0x80;
    return 1;
  }
  // Testing against 0 also catches negative odd exponents, whose remainder is -1.
  if (exp10 % 2 != 0) {  // align the point on a pair boundary
    digits.insert(digits.begin(), '0');
    ++exp10;
  }
  if (digits.size() % 2 != 0) digits.push_back('0');
  size_t pairs = digits.size() / 2;
  if (pairs > 20) pairs = 20;
  while (pairs > 1 && digits[2 * pairs - 2] == '0' && digits[2 * pairs - 1] == '0') --pairs;
  // For 123.45 the digits 12345 with exp10 3 become 012345 with exp10 4, so the pairs are 01, 23,
  // 45 and the exponent is 1. The bytes are 194, 2, 24, 46; for -123.45 they are 61, 100, 78, 56,
  // 102.
  const int exponent = exp10 / 2 - 1;  // base-100 exponent of the first pair
  size_t n = 0;
  out[n++] = negative ? static_cast<uint8_t>(62 - exponent) : static_cast<uint8_t>(193 + exponent);
  for (size_t k = 0; k < pairs; ++k) {
    const int pair = (digits[2 * k] - '0') * 10 + (digits[2 * k + 1] - '0');
    out[n++] = negative ? static_cast<uint8_t>(101 - pair) : static_cast<uint8_t>(pair + 1);
  }
  if (negative && pairs < 20) out[n++] = 102;
  return n;
}

}  // namespace

size_t encode_number(int64_t value, uint8_t out[kNumberBytes]) {
  const bool negative = value < 0;
  // Negating as unsigned also works for the smallest int64_t, whose magnitude does not fit the
  // signed type.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char buf[24];
  auto end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
  std::string digits(buf, end);
  if (magnitude == 0) return encode_digits(false, "", 0, out);
  return encode_digits(negative, digits, static_cast<int>(digits.size()), out);
}

size_t encode_number(double value, uint8_t out[kNumberBytes]) {
  // Infinities and NaN are stored as zero.
  if (value == 0 || !std::isfinite(value)) return encode_digits(false, "", 0, out);
  char buf[64];
  // Shortest digits that read back as the same double, in scientific form d.ddde±x.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
  std::string text(buf, res.ptr);
  const size_t e = text.find('e');
  std::string digits;
  for (size_t k = 0; k < e; ++k)
    if (text[k] != '.') digits.push_back(text[k]);
  // Moving the point before the first digit adds one to the exponent: 1.5e+02 gives digits 15 and
  // exp10 3.
  const int exp10 = std::atoi(text.c_str() + e + 1) + 1;
  return encode_digits(value < 0, digits, exp10, out);
}

bool decode_number(const uint8_t* bytes, size_t n, double& value, bool& is_integer, int64_t& integer) {
  value = 0;
  is_integer = false;
  integer = 0;
  if (n == 0 || n > kNumberBytes) return false;
  if (bytes[0] == 0x80) {
    if (n != 1) return false;
    is_integer = true;
    return true;
  }
  const bool negative = (bytes[0] & 0x80) == 0;
  const int exponent = negative ? 62 - bytes[0] : bytes[0] - 193;
  std::string digits;
  for (size_t k = 1; k < n; ++k) {
    const int b = bytes[k];
    // The closing 102 of a negative number is accepted only as the last byte.
    if (negative && b == 102) {
      if (k != n - 1) return false;
      break;
    }
    const int pair = negative ? 101 - b : b - 1;
    if (pair < 0 || pair > 99) return false;
    digits.push_back(static_cast<char>('0' + pair / 10));
    digits.push_back(static_cast<char>('0' + pair % 10));
  }
  if (digits.empty()) return false;
  // value = 0.digits × 100^(exponent + 1)
  const int exp10 = 2 * (exponent + 1) - static_cast<int>(digits.size());
  std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(exp10);
  value = std::strtod(text.c_str(), nullptr);
  // Eighteen digits always fit int64_t. Bytes 194, 2 give digits 01 and exp10 2, hence 100.
  if (exp10 >= 0 && digits.size() + exp10 <= 18) {
    int64_t v = 0;
    for (char c : digits) v = v * 10 + (c - '0');
    for (int k = 0; k < exp10; ++k) v *= 10;
    integer = negative ? -v : v;
    is_integer = true;
  } else if (exp10 < 0) {
    // whole when every digit after the point is zero
    const size_t whole = digits.size() > static_cast<size_t>(-exp10) ? digits.size() + exp10 : 0;
    // Bytes 193, 2, 51 give 0150 with two digits after the point; 50 is not zero, so 1.5 stays a
    // double only.
    bool zeros = true;
    for (size_t k = whole; k < digits.size(); ++k) zeros = zeros && digits[k] == '0';
    if (zeros && whole <= 18) {
      int64_t v = 0;
      for (size_t k = 0; k < whole; ++k) v = v * 10 + (digits[k] - '0');
      integer = negative ? -v : v;
      is_integer = true;
    }
  }
  return true;
}

}  // namespace gxoci
