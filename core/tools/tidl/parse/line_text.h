// Small readers of preprocessed lines shared by the input feed and the
// import expansion.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tidl {

std::string_view SkipBlanks(std::string_view s);

// A line whose first character after blanks is '#': the decimal number after
// it (0 when there is none) and the text after that number.
struct LineDirective {
  unsigned number;
  std::string_view rest;
};
std::optional<LineDirective> ParseLineDirective(std::string_view line);

}  // namespace tidl
