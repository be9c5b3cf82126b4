#include "fixed_digits.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace gx::eval {
namespace {

constexpr uint64_t kPowersOfTen[] = {1,       10,       100,       1000,      10000,
                                     100000,  1000000,  10000000,  100000000, 1000000000};
constexpr double kTwoTo53 = 9007199254740992.0;

// fraction * 10^decimals rounded to nearest, ties to even, exactly, for a
// fraction in [0, 1): the double is m * 2^e with an integer m below 2^53, so
// the product m * 10^9 stays below 2^83 and fits 128 bits. `oddWhole` tells
// the parity of the digit before the point, which decides a tie when there
// are no decimals; with decimals the unit is even and the quotient decides.
uint64_t ScaledFraction(double fraction, int decimals, bool oddWhole) {
  uint64_t bits;
  std::memcpy(&bits, &fraction, sizeof bits);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  const uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
  const uint64_t m = biased == 0 ? mantissa : mantissa | (uint64_t{1} << 52);
  const int shift = biased == 0 ? 1074 : 1075 - biased;  // above 52: the fraction is below 1
  if (shift >= 128) return 0;  // the product is far below half a unit
  const unsigned __int128 product = static_cast<unsigned __int128>(m) * kPowersOfTen[decimals];
  const auto quotient = static_cast<uint64_t>(product >> shift);
  const unsigned __int128 rest = product & ((static_cast<unsigned __int128>(1) << shift) - 1);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  const bool odd = decimals == 0 ? oddWhole : (quotient & 1) != 0;
  return rest > half || (rest == half && odd) ? quotient + 1 : quotient;
}

}  // namespace

size_t FixedDigitsText(double magnitude, int decimals, char (&out)[kFixedDigitsRoom]) {
  if (!(magnitude >= 0 && magnitude < kTwoTo53) || decimals < 0 || decimals > 9) {
    const auto r = std::to_chars(out, out + kFixedDigitsRoom, magnitude, std::chars_format::fixed, decimals);
    return static_cast<size_t>(r.ptr - out);
  }
  // Both parts are exact: the whole part of a double below 2^53 and what
  // is left of it.
  const double whole = std::floor(magnitude);
  auto integer = static_cast<uint64_t>(whole);
  uint64_t part = magnitude == whole ? 0 : ScaledFraction(magnitude - whole, decimals, integer & 1);
  if (part == kPowersOfTen[decimals]) {  // rounded up into the next whole number
    ++integer;
    part = 0;
  }
  char* end = std::to_chars(out, out + kFixedDigitsRoom, integer).ptr;
  if (decimals == 0) return static_cast<size_t>(end - out);
  *end++ = '.';
  for (int i = decimals - 1; i >= 0; --i, part /= 10) end[i] = static_cast<char>('0' + part % 10);
  return static_cast<size_t>(end + decimals - out);
}

}  // namespace gx::eval
