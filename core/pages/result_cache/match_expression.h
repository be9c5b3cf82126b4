// Whether a criterion's match expression accepts an input value.
//
// "*" accepts everything. Otherwise the expression is a list of alternatives
// separated by "|", read left to right, the first one containing the value
// accepting it:
//   numbers (2, 3, 10 signed; 4, 5 floating; 11, 18, 19 unsigned): a number in
//     C notation (base 0: 10, 0x10, 010) or a range "low-high", both ends in;
//     each type compares at its own width;
//   bytes (16 signed, 17 unsigned): a character or a range "a-z"; a backslash
//     takes the next character literally ("\-", "\|");
//   texts (30, 31): the alternatives compared exactly, no ranges.
// After an alternative only "|" (another follows) or one "-" (its upper end
// follows) may come; anything else, a dangling "|" or "-", or the end after
// an alternative that did not contain the value, refuses it. Values of other
// types are refused.
#pragma once

#include <string>

#include "gx/value.h"

bool MatchExpression(const std::string& expression, const tagGXVAL& value);
