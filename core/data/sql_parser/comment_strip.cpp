// Comment removal: each pass copies the text once, leaving out what it
// removes, so the work stays linear in the text's length.
#include "comment_strip.h"

#include <array>
#include <string_view>

namespace gx::sqlparse {
namespace {

constexpr size_t npos = std::string::npos;

enum class Pass { Blocks, Braces, Lines };

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The end of the quoted text opening at `i` (one past its closing quote; a
// doubled quote inside continues it), or the end of the text.
size_t QuotedEnd(const std::string& t, size_t i) {
  const char quote = t[i];
  size_t p = i + 1;
  for (;;) {
    p = t.find(quote, p);
    if (p == npos) return t.size();
    if (p + 1 < t.size() && t[p + 1] == quote) {
      p += 2;
      continue;
    }
    return p + 1;
  }
}

size_t LineEnd(const std::string& t, size_t from) {
  size_t e = t.find_first_of("\n\r", from);
  return e == npos ? t.size() : e;
}

// True when the brace at `i` opens an ODBC escape.
bool IsEscape(const std::string& t, size_t i) {
  size_t p = i + 1;
  while (p < t.size() && IsBlank(t[p])) ++p;
  if (p < t.size() && t[p] == '?') return true;  // {? = call …}
  static constexpr std::array<std::string_view, 7> kWords = {"call", "fn", "d", "t", "ts", "oj", "escape"};
  for (std::string_view w : kWords) {
    if (t.size() - p < w.size()) continue;
    bool same = true;
    for (size_t k = 0; k < w.size() && same; ++k) same = Lower(t[p + k]) == w[k];
    if (same && (p + w.size() == t.size() || !IsNameChar(t[p + w.size()]))) return true;
  }
  return false;
}

// The characters at which a pass has something to look at.
struct Marks {
  bool at[256] = {};
  constexpr Marks() {
    for (unsigned char c : std::string_view("'\"-/{")) at[c] = true;
  }
};
constexpr Marks kMarks;

size_t NextMark(const std::string& t, size_t i) {
  while (i < t.size() && !kMarks.at[static_cast<unsigned char>(t[i])]) ++i;
  return i == t.size() ? npos : i;
}

// A pass has work only when its comment opener occurs somewhere.
bool MayHold(const std::string& t, Pass pass) {
  switch (pass) {
    case Pass::Blocks: return t.find("/*") != npos;
    case Pass::Braces: return t.find('{') != npos;
    case Pass::Lines: return t.find("--") != npos;
  }
  return true;
}

// One pass: copies `t` into `out`, removing the comments of `pass`.
void RunPass(const std::string& t, Pass pass, std::string& out) {
  out.clear();
  out.reserve(t.size());
  size_t copied = 0;  // t[copied, i) is still to be copied
  size_t i = 0;
  while (i < t.size()) {
    i = NextMark(t, i);
    if (i == npos) break;
    const char c = t[i];
    const char next = i + 1 < t.size() ? t[i + 1] : '\0';
    if (c == '\'' || c == '"') {
      i = QuotedEnd(t, i);
    } else if (c == '-' && next == '-') {
      if (pass != Pass::Lines) {
        i = LineEnd(t, i + 2);
        continue;
      }
      size_t e = t.find_first_of("\n\r", i + 2);
      if (e == npos) {
        break;  // the rest stays
      }
      if (t[e] == '\r' && e + 1 < t.size() && t[e + 1] == '\n') ++e;
      out.append(t, copied, i - copied);
      i = copied = e + 1;
    } else if (c == '/' && next == '*') {
      size_t e = t.find("*/", i + 2);
      if (e == npos) {
        break;  // the rest stays
      }
      if (pass == Pass::Blocks) {
        out.append(t, copied, i - copied);
        copied = e + 2;
      }
      i = e + 2;
    } else if (c == '{' && pass == Pass::Braces) {
      size_t e = IsEscape(t, i) ? npos : t.find('}', i + 1);
      if (e == npos) {
        break;  // the rest stays
      }
      out.append(t, copied, i - copied);
      i = copied = e + 1;
    } else {
      ++i;
    }
  }
  out.append(t, copied, npos);
}

}  // namespace

void StripComments(std::string& text) {
  std::string work;
  for (Pass pass : {Pass::Blocks, Pass::Braces, Pass::Lines}) {
    if (!MayHold(text, pass)) continue;
    RunPass(text, pass, work);
    text.swap(work);
  }
}

}  // namespace gx::sqlparse
