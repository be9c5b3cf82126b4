// The integer-arithmetic fixed-point text against std::to_chars, which is
// exact: random values over the whole range, values halfway between two
// results (ties go to the even digit), the ends of the fast path and the
// values beyond it.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "fixed_digits.h"

namespace {

std::string Expected(double v, int decimals) {
  char buf[gx::eval::kFixedDigitsRoom];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

std::string Actual(double v, int decimals) {
  char buf[gx::eval::kFixedDigitsRoom];
  return std::string(buf, gx::eval::FixedDigitsText(v, decimals, buf));
}

void ExpectSame(const std::vector<double>& values) {
  for (double v : values)
    for (int decimals = 0; decimals <= 10; ++decimals)
      ASSERT_EQ(Actual(v, decimals), Expected(v, decimals)) << "value " << v << " decimals " << decimals;
}

TEST(FixedDigits, MatchesToCharsOverTheRange) {
  std::mt19937_64 random(20261226);
  std::vector<double> values;
  for (int exponent = -40; exponent <= 60; ++exponent) {  // up to well beyond 2^53
    std::uniform_real_distribution<double> mantissa(1.0, 2.0);
    for (int i = 0; i < 300; ++i) values.push_back(std::ldexp(mantissa(random), exponent));
  }
  std::uniform_int_distribution<uint64_t> any(0, UINT64_MAX);
  for (int i = 0; i < 20000; ++i) {  // any bit pattern that is a non-negative finite double
    uint64_t bits = any(random) & ~(uint64_t{1} << 63);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  ExpectSame(values);
}

TEST(FixedDigits, TiesAndEnds) {
  std::vector<double> values = {0.0, 0.5, 1.5, 2.5, 0.125, 0.375, 0.0078125, 1234567.891, 1e-7, 5e-7,
                                std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                                9007199254740991.0, 9007199254740992.0, 9007199254740994.0, 1e300,
                                std::numeric_limits<double>::max()};
  // Odd multiples of 2^-n lie exactly halfway between two results for many
  // decimals: the digit before must come out even.
  for (int n = 1; n <= 40; ++n)
    for (uint64_t j = 1; j < 400; j += 2) values.push_back(std::ldexp(static_cast<double>(j), -n));
  ExpectSame(values);
}

}  // namespace
