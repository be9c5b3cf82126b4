/*
 * Converts a text value to its quoted form and back, with the same five escapes both ways. Line
 * ends are escaped, so a quoted value stays on one line and the parser can split the file into
 * lines before it looks at quotes.
 */
#include "conf_text.h"

namespace gx::gds {

std::string QuoteText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

namespace {

bool Unescape(char c, char* out) {
  switch (c) {
    case '"': *out = '"'; return true;
    case '\\': *out = '\\'; return true;
    case 'n': *out = '\n'; return true;
    case 'r': *out = '\r'; return true;
    case 't': *out = '\t'; return true;
    default: return false;
  }
}

}  // namespace

bool UnquoteText(std::string_view quoted, std::string* text, std::string* why) {
  text->clear();
  if (quoted.empty() || quoted.front() != '"') {
    *why = "a text value must start with a quote";
    return false;
  }
  size_t i = 1;
  // An escape consumes two characters, so an escaped quote does not end the loop: "a\"b" gives
  // a"b.
  for (; i < quoted.size() && quoted[i] != '"'; ++i) {
    char c = quoted[i];
    if (c == '\\') {
      // The size is tested first, since a backslash may be the last character.
      if (++i == quoted.size() || !Unescape(quoted[i], &c)) {
        *why = "unknown escape in text value";
        return false;
      }
    }
    *text += c;
  }
  if (i == quoted.size()) {
    *why = "text value without closing quote";
    return false;
  }
  // Here i is at the closing quote, which must be the last character.
  if (i + 1 != quoted.size()) {
    *why = "characters after the closing quote";
    return false;
  }
  return true;
}

}  // namespace gx::gds
