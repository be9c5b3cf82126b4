#include "query_file_reader.h"

#include <cctype>

#include "gx/queryloader.h"
#include "gx/value.h"

namespace {

bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool StartsNoCase(std::string_view token, std::string_view word) {
  if (token.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(token[i])) != word[i]) return false;
  return true;
}

// A cursor over the text with the reader's primitives.
struct Scan {
  std::string_view t;
  size_t p = 0;

  bool AtEnd() const { return p >= t.size(); }
  size_t SkipBlanks(size_t from) const {
    while (from < t.size() && Blank(t[from])) ++from;
    return from;
  }
  std::string_view TokenAt(size_t from) const {
    size_t end = from;
    while (end < t.size() && !Blank(t[end])) ++end;
    return t.substr(from, end - from);
  }
  static bool IsQuery(std::string_view token) { return StartsNoCase(token, "query"); }
  static bool IsJoin(std::string_view token) { return StartsNoCase(token, "join"); }
  static bool IsKeyword(std::string_view token) { return IsQuery(token) || IsJoin(token); }
  // The start of the next line; a LF CR or CR LF pair is one line end.
  size_t NextLine(size_t from) const {
    while (from < t.size() && t[from] != '\n' && t[from] != '\r') ++from;
    if (from >= t.size()) return t.size();
    const char first = t[from++];
    if (from < t.size() && (t[from] == '\n' || t[from] == '\r') && t[from] != first) ++from;
    return from;
  }
  // Up to the first character of the next keyword line's keyword.
  size_t QueryEnd(size_t from) const {
    while (from < t.size()) {
      const size_t at = SkipBlanks(from);
      if (at >= t.size()) return t.size();
      if (IsKeyword(TokenAt(at))) return at;
      from = NextLine(at);
    }
    return t.size();
  }
  // Each word must be the next token (case ignored); running out of text
  // counts as a match.
  bool PastWords(std::initializer_list<std::string_view> words) {
    for (std::string_view word : words) {
      p = SkipBlanks(p);
      if (AtEnd()) return true;
      std::string_view token = TokenAt(p);
      if (token.size() != word.size() || !StartsNoCase(token, word)) return false;
      p += token.size();
    }
    p = SkipBlanks(p);
    return true;
  }
};

bool ReadName(Scan& s, GXQueryInfo& info) {
  const size_t at = s.SkipBlanks(s.p);
  if (at >= s.t.size() || !Scan::IsQuery(s.TokenAt(at))) return false;
  size_t p = s.SkipBlanks(at + s.TokenAt(at).size());
  std::string_view name = s.TokenAt(p);
  info.name = name;
  s.p = s.NextLine(p + name.size());
  return true;
}

void ReadSql(Scan& s, GXQueryInfo& info) {
  const size_t end = s.QueryEnd(s.p);
  info.sql = s.t.substr(s.p, end - s.p);
  s.p = end;
}

bool ReadJoin(Scan& s, GXQueryInfo& info) {
  const size_t at = s.SkipBlanks(s.p);
  if (at >= s.t.size() || !Scan::IsJoin(s.TokenAt(at))) return true;
  s.p = at + s.TokenAt(at).size();
  s.p = s.SkipBlanks(s.p);
  s.p += s.TokenAt(s.p).size();  // the section's own name, not read
  if (!s.PastWords({"to", "parent"})) return false;
  std::string_view parent = s.TokenAt(s.p);
  info.parent = parent;
  s.p += parent.size();
  if (!s.PastWords({"where"})) return false;
  const size_t end = s.QueryEnd(s.p);
  info.where = s.t.substr(s.p, end - s.p);
  s.p = end;
  return true;
}

}  // namespace

std::string GXStripQueryText(std::string_view text) {
  enum { normal, line, block } state = normal;
  char quote = 0;  // the quote of the literal the scanner is in, or 0
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    switch (state) {
      case normal:
        if (quote) {
          if (c == quote) quote = 0;
        } else if (c == '/' && next == '*') {
          state = block, ++i;
          continue;
        } else if (c == '/' && next == '/') {
          state = line, ++i;
          continue;
        } else if (c == '\'' || c == '"') {
          quote = c;
        }
        if (c == '\r') continue;
        // A literal ends at its line's end: an unbalanced quote does not
        // hide the comments of the rest of the file.
        if (c == '\n') quote = 0;
        out += c;
        break;
      case line:
        if (c == '\n' || c == '\r') state = normal;
        break;
      case block:
        if (c == '*' && next == '/') state = normal, ++i;
        break;
    }
  }
  return out;
}

GXQueryReadError GXReadQuerySections(std::string_view text, std::vector<GXQueryInfo>& sections) {
  Scan s{text};
  while (!s.AtEnd()) {
    const size_t start = s.p;
    if (sections.size() >= GX_LQ_SECTIONS_MAX) return {GXE_VAL_INVALID, GXM_LQ_NOHEADER, start};
    GXQueryInfo info;
    if (!ReadName(s, info)) return {GXE_VAL_INVALID, GXM_LQ_NOHEADER, start};
    ReadSql(s, info);
    const size_t joinAt = s.p;
    if (!ReadJoin(s, info)) return {GXE_VAL_INVALID, GXM_LQ_BADJOIN, joinAt};
    sections.push_back(std::move(info));
  }
  return {};
}
