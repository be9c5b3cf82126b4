// The characters a number pattern is read and written with.
#pragma once

#include "gx/nls.h"

namespace gx::eval {

struct GXNumberSeparators {
  char decimal;          // written in the output
  char grouping;         // written in the output
  char patternDecimal;   // marks the fraction in a pattern
  char patternGrouping;  // turns on grouping in a pattern
};

// The output separators and whether patterns are written with them
// (localPatterns 1) rather than with "." and ",". Without an environment
// they are the calling thread's C-library locale's, and patterns use them.
void GetNumSeperatorsDetails(IGXNLSEnvironment* nls, char& decimal, char& grouping,
                             char& localPatterns);

GXNumberSeparators NumberSeparators(IGXNLSEnvironment* nls);

}  // namespace gx::eval
