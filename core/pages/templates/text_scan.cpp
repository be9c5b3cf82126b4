// Character scanning of template text.
#include "text_scan.h"

namespace gx::tmpl {
namespace {

// Only A to Z change; other bytes, such as those of UTF-8 sequences, compare as they are.
constexpr char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  // Keeps text[i] within range below. An empty word matches any text.
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(word[i])) return false;
  return true;
}

size_t Reduce(char* text, size_t length) {
  // Written first so that text[i + 1] can be read for the last character too.
  text[length] = '\0';
  size_t kept = 0;
  // kept never passes i, so the copy is safe in place. A lone carriage return stays: "\r\r\n"
  // becomes "\r\n", as only the second one stands before the line feed.
  for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
    if (text[i] == '\r' && text[i + 1] == '\n') continue;
    text[kept++] = text[i];
  }
  text[kept] = '\0';
  return kept;
}

size_t ScanForChars(std::string_view text, size_t from, std::string_view set) {
  return from >= text.size() ? kNoPos : text.find_first_of(set, from);
}

TagOpening ScanForTag(std::string_view text, size_t from, std::string_view prefix) {
  size_t p = from;
  while ((p = ScanForChars(text, p, "<%*")) != kNoPos) {
    // A mark on the last character has nothing after it and cannot open a tag.
    if (p + 1 >= text.size()) break;
    if (StartsWithNoCase(text.substr(p + 1), prefix)) return {p, false};
    if (text[p + 1] == '/') {
      if (p + 2 >= text.size()) break;
      if (StartsWithNoCase(text.substr(p + 2), prefix)) return {p, true};
      // Skips the mark and the slash. The other branch moves one character only, so in "<<gx" the
      // tag at position 1 is still found.
      p += 2;
    } else {
      p += 1;
    }
  }
  return {};
}

size_t ScanForClose(std::string_view text, size_t from, char opener, std::string_view prefix,
                    bool prefixBefore) {
  const char close = opener == '<' ? '>' : opener;
  // The loop's ++d steps past a rejected delimiter. With prefix "gx" required, "a>b gx>" rejects
  // the '>' at 1 and returns 6.
  for (size_t d = from; d < text.size(); ++d) {
    d = text.find(close, d);
    if (d == kNoPos) break;
    if (!prefixBefore) return d;
    if (d >= prefix.size() && StartsWithNoCase(text.substr(d - prefix.size()), prefix)) return d;
  }
  return kNoPos;
}

bool SkipWhiteSpace(std::string_view text, size_t& pos) {
  while (pos < text.size() && IsWhiteSpace(text[pos])) ++pos;
  return pos < text.size();
}

bool SkipWhiteSpaceNOT(std::string_view text, size_t& pos) {
  while (pos < text.size() && !IsWhiteSpace(text[pos])) ++pos;
  return pos < text.size();
}

// On "id=rows" the cursor stops at 2, on the '=' itself; stepping over it is left to the caller.
bool SkipAttrKey(std::string_view text, size_t& pos) {
  while (pos < text.size() && text[pos] != '=' && !IsWhiteSpace(text[pos])) ++pos;
  return pos < text.size();
}

// The value is a view into text and lives no longer than it. For "a b" in quotes followed by " c",
// the value is a b and pos ends at 5. Without a closing quote the value runs to the end and false
// is returned.
bool SkipAttrVal(std::string_view text, size_t& pos, std::string_view& value) {
  if (pos < text.size() && text[pos] == '"') {
    const size_t start = ++pos;
    while (pos < text.size() && text[pos] != '"') ++pos;
    value = text.substr(start, pos - start);
    if (pos < text.size()) ++pos;
  } else {
    const size_t start = pos;
    while (pos < text.size() && !IsWhiteSpace(text[pos])) ++pos;
    value = text.substr(start, pos - start);
  }
  return pos < text.size();
}

}  // namespace gx::tmpl
