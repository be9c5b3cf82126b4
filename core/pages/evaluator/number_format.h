// Number patterns ("#,##0.00", "$#,##0;(#,##0)"): integers and doubles to
// text. Digits are always produced in the C locale and only the separators
// are localised, so a locale with a decimal comma never garbles the digits.
//
// A pattern holds one section, or two separated by ";" (the second for
// negative values, writing its own signs). In a section "0" is a digit always
// shown, "#" a digit shown only when the number has one, the pattern's
// grouping character turns on grouping by three, its decimal character starts
// the fraction; everything else is copied.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "gx/results.h"
#include "number_separators.h"

namespace gx::eval {

// Room of the integer part: at most kNumberRoom - 1 characters.
constexpr size_t kNumberRoom = 199;

// The section of `pattern` for a value of that sign (empty for a null pattern).
std::string_view GetFmtNum(bool negative, const char* pattern);

// Merges `digits` into the integer pattern `section`, right to left, with a
// leading "-" when `minus`. At most room - 1 characters; a number whose
// digits do not all fit fails with GXE_NOTAVAILABLE rather than losing its
// leading digits.
HRESULT MergeFmtLong(std::string_view digits, std::string_view section, const GXNumberSeparators& seps,
                     bool minus, size_t room, std::string& out);

// The text of an integer (any value of a long, the most negative included).
HRESULT FormatLongText(long value, const char* pattern, const GXNumberSeparators& seps,
                       std::string& out);

// The text of a double; a null pattern means "0.00". Without a decimal
// character in the section the value is rounded half away from zero to a
// whole number (any magnitude, never through a 32-bit integer). NaN and
// infinities fail with GXE_NOTAVAILABLE.
HRESULT FormatDoubleText(double value, const char* pattern, const GXNumberSeparators& seps,
                         std::string& out);

}  // namespace gx::eval
