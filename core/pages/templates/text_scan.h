// Character scanning of template text: line-end normalisation, finding tag
// openings and closing delimiters, and the cursor steps of attribute reading.
// Everything works on lengths (no temporary terminators), so the text is
// never written while it is only being read.
#pragma once

#include <cstddef>
#include <string_view>

namespace gx::tmpl {

inline constexpr size_t kNoPos = std::string_view::npos;

// Blank, tab, line feed, carriage return, vertical tab, form feed: the C
// locale's white space, independent of the process locale.
constexpr bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// ASCII comparison without regard to case of text's first `word.size()`
// characters with word; false when text is shorter.
bool StartsWithNoCase(std::string_view text, std::string_view word);

// Compacts text[0, length) in place: drops each carriage return directly
// followed by a line feed and stops at the first zero byte. Writes a
// terminator after the result and returns its length. text must hold
// length + 1 bytes.
size_t Reduce(char* text, size_t length);

// The first character of the set at or after from, or kNoPos.
size_t ScanForChars(std::string_view text, size_t from, std::string_view set);

// A tag opening found by ScanForTag.
struct TagOpening {
  size_t position = kNoPos;  // of '<', '%' or '*'
  bool isEnd = false;        // written "</prefix", "%/prefix" or "*/prefix"
};

// The first tag opening at or after from: '<', '%' or '*' directly followed by
// the prefix (case ignored), or by '/' and the prefix. Quotes and comments
// hide nothing. position is kNoPos when there is none.
TagOpening ScanForTag(std::string_view text, size_t from, std::string_view prefix);

// The closing delimiter for a tag opened with `opener` ('>' for '<', else the
// opener itself), searched from `from`. With prefixBefore set, a delimiter
// counts only when the prefix (case ignored) stands directly before it.
// kNoPos when there is none.
size_t ScanForClose(std::string_view text, size_t from, char opener, std::string_view prefix,
                    bool prefixBefore);

// Cursor steps over a tag's text: each advances pos and reports whether
// characters remain.
bool SkipWhiteSpace(std::string_view text, size_t& pos);
bool SkipWhiteSpaceNOT(std::string_view text, size_t& pos);
// A key runs up to '=', white space or the end.
bool SkipAttrKey(std::string_view text, size_t& pos);
// An unquoted value runs up to white space or the end; a quoted one (pos at
// the opening quote) up to the next quote or the end. The value's text is set
// without quotes; pos ends after the closing quote.
bool SkipAttrVal(std::string_view text, size_t& pos, std::string_view& value);

}  // namespace gx::tmpl
