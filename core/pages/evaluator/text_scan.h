// Scanning helpers of the parser and the number formatter. Whitespace is the
// C locale's: space, tab, newline, vertical tab, form feed, carriage return
// (never the thread's locale).
#pragma once

#include <cstddef>
#include <string_view>

namespace gx::eval {

bool IsEvalSpace(char c);

// Advances over whitespace in NUL-terminated text; true when a character remains.
bool SkipWhiteSpace(const char*& text);

// Moves start forward and end backward over whitespace (end is inclusive);
// the span is empty afterwards when end < start.
void TrimSpaces(const char*& start, const char*& end);

// Position of the first `c` that is not escaped by a backslash (a backslash
// escapes the next character, two escape each other), or npos.
size_t FindUnescaped(std::string_view text, char c);

}  // namespace gx::eval
