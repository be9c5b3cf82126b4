/*
 * Tests locale names character by character against fixed ASCII ranges, so the process locale has
 * no influence on the result.
 */
#include "locale_name.h"

#include <algorithm>

namespace gx::nls {
namespace {

bool IsAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsNameChar(char c) { return IsAsciiAlnum(c) || c == '_' || c == '.' || c == '@' || c == '-'; }

}  // namespace

bool IsPlainLocaleName(std::string_view name) {
  // The empty test must come first, since front() on an empty view is undefined.
  return !name.empty() && IsAsciiAlnum(name.front()) &&
         std::all_of(name.begin(), name.end(), IsNameChar);
}

}  // namespace gx::nls
