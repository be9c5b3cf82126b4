/*
 * Splits an XA open string into login parts in one pass over its '+' fields, comparing keys
 * without regard to case. Unknown keys are skipped, and a repeated key overwrites the earlier one.
 * The account is required, while a missing or empty alias falls back to "default". On failure
 * `out` may already hold some fields, so callers must go by the result.
 */
#include "xa_open_string.h"

#include <cctype>

namespace gxoci {
namespace {

bool same_key(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  // Both must end together, so a mere beginning of a key does not match.
  return i == a.size() && !b[i];
}

}  // namespace

bool parse_xa_open_string(std::string_view text, XaOpenString& out, std::string& error) {
  out = XaOpenString{};
  if (text.size() > kMaxOpenString) {
    error = "the open string is longer than 4095 bytes";
    return false;
  }
  bool account = false;
  while (!text.empty()) {
    const size_t plus = text.find('+');
    const std::string_view field = text.substr(0, plus);
    text = plus == std::string_view::npos ? std::string_view() : text.substr(plus + 1);
    const size_t eq = field.find('=');
    if (eq == std::string_view::npos) continue;  // a bare word: the switch's name
    const std::string_view key = field.substr(0, eq), value = field.substr(eq + 1);
    if (key.empty()) {
      error = "a field of the open string has no key";
      return false;
    }
    if (same_key(key, "Acc")) {
      // P/<user>/<password>; the password may hold '/'
      const size_t first = value.find('/');
      const size_t second = first == std::string_view::npos ? first : value.find('/', first + 1);
      // `first` must be 1, right after the single letter P, and the user may not be empty.
      // "P/ann/a/b" has its slashes at 1 and 5, giving user "ann" and password "a/b".
      if (first != 1 || (value[0] != 'P' && value[0] != 'p') || second == std::string_view::npos ||
          second == first + 1) {
        error = "Acc is not P/<user>/<password>";
        return false;
      }
      out.user = std::string(value.substr(first + 1, second - first - 1));
      out.password = std::string(value.substr(second + 1));
      account = true;
    } else if (same_key(key, "SqlNet")) {
      out.alias = std::string(value);
    } else if (same_key(key, "DB")) {
      out.db_name = std::string(value);
    }
  }
  if (!account) {
    error = "the open string has no Acc=P/<user>/<password>";
    return false;
  }
  if (out.alias.empty()) out.alias = "default";
  return true;
}

}  // namespace gxoci
