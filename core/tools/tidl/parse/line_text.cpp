/*
 * Picks apart the start of a line without copying: the views answered point into the caller's text
 * and are valid only as long as it is.
 */
#include "parse/line_text.h"

#include <cstdint>

namespace tidl {

std::string_view SkipBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

std::optional<LineDirective> ParseLineDirective(std::string_view line) {
  std::string_view rest = SkipBlanks(line);
  if (rest.empty() || rest.front() != '#') return std::nullopt;
  rest = SkipBlanks(rest.substr(1));
  uint64_t n = 0;
  while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') {
    n = n * 10 + static_cast<uint64_t>(rest.front() - '0');
    // Capping at every digit keeps n * 10 within 64 bits however many digits follow.
    if (n > UINT32_MAX) n = UINT32_MAX;
    rest.remove_prefix(1);
  }
  return LineDirective{static_cast<unsigned>(n), rest};
}

}  // namespace tidl
