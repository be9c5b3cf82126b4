// The reserved words of the languages the generators write a method or a
// parameter name into (C++ and Java): such a name makes a header or a class
// that does not compile.
#pragma once

#include <string_view>

namespace tidl {

// "C++ and Java", "C++" or "Java" when `word` is reserved there, else null.
const char* ReservedIn(std::string_view word);

}  // namespace tidl
