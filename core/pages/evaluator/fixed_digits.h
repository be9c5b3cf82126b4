// The fixed-point text of a double ("%f" with a given number of decimals in
// the C locale), as number patterns need it on every formatted field.
#pragma once

#include <cstddef>

namespace gx::eval {

// Room FixedDigitsText needs: the largest double has 309 integer digits.
constexpr size_t kFixedDigitsRoom = 400;

// Writes the text of a non-negative finite double with `decimals` digits
// after the point (none and no point for 0), rounded to nearest with ties
// to even on the exact binary value, and returns its length. Values below
// 2^53 with at most 9 decimals, which is nearly every value a page shows,
// are done in integer arithmetic; the rest go through std::to_chars, which
// gives the same text.
size_t FixedDigitsText(double magnitude, int decimals, char (&out)[kFixedDigitsRoom]);

}  // namespace gx::eval
