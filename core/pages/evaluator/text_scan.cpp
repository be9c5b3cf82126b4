/*
 * Tests for whitespace against a fixed set of characters, not the locale-dependent isspace, and
 * searches text while stepping over backslash escapes.
 */
#include "text_scan.h"

namespace gx::eval {

bool IsEvalSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool SkipWhiteSpace(const char*& text) {
  while (*text && IsEvalSpace(*text)) ++text;
  return *text != '\0';
}

void TrimSpaces(const char*& start, const char*& end) {
  while (start <= end && IsEvalSpace(*start)) ++start;
  while (end >= start && IsEvalSpace(*end)) --end;
}

size_t FindUnescaped(std::string_view text, char c) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      // Together with the loop's own increment this passes the escaped character: in \;; the
      // search for ';' gives 2. A backslash at the very end simply ends the search.
      ++i;
      continue;
    }
    if (text[i] == c) return i;
  }
  return std::string_view::npos;
}

}  // namespace gx::eval
