// Parser of the row text form. Most entries hold no '\': their name and
// value are taken as whole spans of the text. An entry with one is read
// piece by piece, a '\' taking the next character literally, so an escaped
// ';' or '=' never splits it.
#include "row_text.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "gx/text.h"

namespace gx::templatedata {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view TrimBlanks(std::string_view s) { return gx::text::Trim(s, " \t\r\n"); }

void Store(RowColumns& columns, std::string_view name, std::string value) {
  auto same = [&](const GXTemplateColumn& column) { return column.name == name; };
  auto found = std::find_if(columns.begin(), columns.end(), same);
  if (found != columns.end()) {
    found->value = std::move(value);
  } else {
    columns.push_back({std::string(name), std::move(value)});
  }
}

// An entry without escapes: [from, to). False when it is invalid.
bool PlainEntry(std::string_view entry, RowColumns& columns) {
  const size_t eq = entry.find('=');
  if (eq == std::string_view::npos) return TrimBlanks(entry).empty();  // a blank entry is skipped
  const std::string_view name = TrimBlanks(entry.substr(0, eq));
  if (name.empty()) return false;
  Store(columns, name, std::string(entry.substr(eq + 1)));
  return true;
}

// An entry holding a '\', from its start; *end is set past its ';' (or to
// its terminating zero). False when it is invalid.
bool EscapedEntry(const char* p, const char** end, RowColumns& columns) {
  std::string name, value;
  bool hasEquals = false;
  bool blank = true;  // nothing but unescaped blanks so far
  for (;; ++p) {
    const char c = *p;
    if (c == '\0' || c == ';') break;
    std::string& part = hasEquals ? value : name;
    if (c == '\\') {
      if (!p[1]) return false;
      part.push_back(*++p);
      blank = false;
    } else if (c == '=' && !hasEquals) {
      hasEquals = true;
      blank = false;
    } else {
      part.push_back(c);
      blank = blank && IsBlank(c);
    }
  }
  *end = *p ? p + 1 : p;
  if (!hasEquals) return blank;
  const std::string_view trimmed = TrimBlanks(name);
  if (trimmed.empty()) return false;
  Store(columns, trimmed, std::move(value));
  return true;
}

}  // namespace

HRESULT ParseRowText(const char* text, RowColumns& out) {
  RowColumns columns;
  // A row holds a few columns: room for as many as it has separators (up to
  // a few dozen; a longer row grows as it is read), so that the list is
  // mostly made once.
  constexpr size_t kFewColumns = 32;
  size_t entries = 1;
  for (const char* p = std::strchr(text, ';'); p && entries < kFewColumns; p = std::strchr(p + 1, ';')) ++entries;
  columns.reserve(entries);
  const char* p = text;
  while (true) {
    const size_t span = std::strcspn(p, "\\;");
    if (p[span] == '\\') {
      const char* next = nullptr;
      if (!EscapedEntry(p, &next, columns)) return GXE_TD_INVALID;
      if (!*next && next[-1] != ';') break;
      p = next;
      continue;
    }
    if (!PlainEntry(std::string_view(p, span), columns)) return GXE_TD_INVALID;
    if (!p[span]) break;
    p += span + 1;
  }
  out = std::move(columns);
  return GX_OK;
}

}  // namespace gx::templatedata
