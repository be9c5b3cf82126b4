#include "orcl2_escape.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "driver_kit/date_parser.h"
#include "gx/results.h"
#include "jdbc/common/escape_functions.h"
#include "orcl_sql_text.h"

namespace orcl2 {
namespace {

bool Blank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(const std::string& t, size_t i) {
  while (i < t.size() && Blank(t[i])) ++i;
  return i;
}

bool WordAt(const std::string& t, size_t i, const char* word) {
  const size_t n = std::strlen(word);
  return t.size() - std::min(i, t.size()) >= n && strncasecmp(t.c_str() + i, word, n) == 0;
}

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; }

// `word` (any case) as a whole word at `i`.
bool KeywordAt(const std::string& t, size_t i, const char* word) {
  const size_t n = std::strlen(word);
  return WordAt(t, i, word) && (i == 0 || !IsNameChar(t[i - 1])) && (i + n >= t.size() || !IsNameChar(t[i + n]));
}

// The next '{' outside quoted texts and comments from `i` on, or npos.
size_t NextBrace(const std::string& t, size_t i) {
  while (i < t.size()) {
    if (const size_t end = GXORCLSkipQuoted(t, i); end != i) {
      i = end;
      continue;
    }
    if (t[i] == '{') return i;
    ++i;
  }
  return std::string::npos;
}

struct OuterJoin {
  bool found = false;
  std::vector<std::string> tables;  // each with the blank that followed it
  std::vector<std::string> conditions;
};

// The first "{oj" escape: its tables (joined by LEFT OUTER JOIN) and the
// conditions after ON (separated by " ON "). 0; GXE_NOTAVAILABLE when it cannot be
// read or is beyond the bounds; found false without one.
HRESULT FindOuterJoinInfo(const std::string& t, OuterJoin* oj) {
  size_t i = NextBrace(t, 0);
  while (i != std::string::npos && t.compare(i, 3, "{oj") != 0) i = NextBrace(t, i + 1);
  if (i == std::string::npos) return GX_OK;
  oj->found = true;
  i += 3;
  for (;;) {
    i = SkipBlanks(t, i);
    const size_t start = i;
    while (i < t.size() && !Blank(t[i])) ++i;
    if (i >= t.size() || i == start) return GXE_NOTAVAILABLE;
    if (i - start >= GX_ORCL2_OJ_NAME || oj->tables.size() == GX_ORCL2_OJ_TABLES) return GXE_NOTAVAILABLE;
    oj->tables.push_back(t.substr(start, i - start + 1));
    i = SkipBlanks(t, i + 1);
    if (WordAt(t, i, "LEFT OUTER JOIN")) {
      i += 15;
      continue;
    }
    if (!WordAt(t, i, "ON")) return GXE_NOTAVAILABLE;
    i += 2;
    break;
  }
  for (;;) {
    i = SkipBlanks(t, i);
    const size_t start = i;
    while (i < t.size() && t[i] != '}' && !(Blank(t[i]) && WordAt(t, i + 1, "ON ") && i + 1 > start)) ++i;
    if (i >= t.size()) return GXE_NOTAVAILABLE;
    if (i - start >= GX_ORCL2_OJ_CONDITION) return GXE_NOTAVAILABLE;
    oj->conditions.push_back(t.substr(start, i - start));
    if (t[i] == '}') return GX_OK;
    i += 3;
  }
}

// The TO_DATE of a {dt 'text'} escape's text (a date, a time or both).
std::string DateTimeEscape(const std::string& escape) {
  std::string quoted;
  const size_t open = escape.find('\'');
  if (open != std::string::npos) {
    const size_t close = escape.find('\'', open + 1);
    quoted = escape.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
  }
  tagGXDATETIME d{0, 0, 0, 0, 0, 0, 0, 0};
  const std::string text = quoted.find('-') != std::string::npos ? quoted : "{t '" + quoted + "'}";
  GXParseDate(&d, text.c_str(), 0);
  char out[96];
  if (d.year == 0 && d.month == 0 && d.day == 0)
    std::snprintf(out, sizeof out, "TO_DATE('%2.2d:%2.2d:%2.2d','HH24:MI:SS')", d.hour % 24, d.minute % 60,
                  d.second % 60);
  else
    std::snprintf(out, sizeof out, "TO_DATE('%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d','YYYY-MM-DD HH24:MI:SS')",
                  d.year % 9999, d.month % 13, d.day % 32, d.hour % 24, d.minute % 60, d.second % 60);
  return out;
}

// Appends `t[from, to)` with newlines as blanks, quoted texts and comments
// as they stand (and the newline that ends a "--" comment).
void CopyPlain(const std::string& t, size_t from, size_t to, std::string* out) {
  for (size_t i = from; i < to;) {
    if (const size_t end = GXORCLSkipQuoted(t, i); end != i) {
      size_t stop = std::min(end, to);
      out->append(t, i, stop - i);
      if (t.compare(i, 2, "--") == 0 && stop < to && t[stop] == '\n') out->push_back(t[stop++]);
      i = stop;
      continue;
    }
    out->push_back(t[i] == '\n' ? ' ' : t[i]);
    ++i;
  }
}

// The escapes translated; *ojAt the place in `out` of the first outer-join
// escape (npos without one).
void EscapeSqlSP(const std::string& t, std::string* out, size_t* ojAt) {
  out->clear();
  *ojAt = std::string::npos;
  size_t i = 0;
  for (size_t brace = NextBrace(t, 0); brace != std::string::npos; brace = NextBrace(t, i)) {
    CopyPlain(t, i, brace, out);
    const size_t close = t.find('}', brace);
    const size_t end = close == std::string::npos ? t.size() : close + 1;
    const char a = brace + 1 < t.size() ? t[brace + 1] : 0, b = brace + 2 < t.size() ? t[brace + 2] : 0;
    if ((a == 'f' || a == 'F') && (b == 'n' || b == 'N')) {
      const size_t nameAt = SkipBlanks(t, brace + 3);
      const size_t paren = t.find('(', nameAt);
      const size_t nameEnd = std::min({paren, close, t.size()});
      const std::string name = t.substr(nameAt, nameEnd - nameAt);
      std::string native;
      out->append(GetNativeFunction(name, &native) ? native : name);
      if (nameEnd < end) CopyPlain(t, nameEnd, close == std::string::npos ? t.size() : close, out);
      i = end;
    } else if ((a == 'd' || a == 'D') && (b == 't' || b == 'T')) {
      out->append(DateTimeEscape(t.substr(brace, end - brace)));
      i = end;
    } else if (a == 'o' && b == 'j') {
      if (*ojAt == std::string::npos) *ojAt = out->size();
      i = end;
    } else if (WordAt(t, brace + 1, "escape")) {
      // {escape 'c'}: the LIKE clause's escape character, in place.
      const size_t q = SkipBlanks(t, brace + 7);
      if (q + 2 < t.size() && t[q] == '\'' && t[q + 2] == '\'' && SkipBlanks(t, q + 3) == close) {
        out->append(" ESCAPE '");
        out->push_back(t[q + 1]);
        out->push_back('\'');
        i = end;
      } else {
        out->push_back('{');
        i = brace + 1;
      }
    } else {
      out->push_back('{');
      i = brace + 1;
    }
  }
  CopyPlain(t, i, t.size(), out);
}

// The first place from `i` on, outside quoted texts, comments and
// parentheses, where `at(place)` holds; npos when none.
template <class At>
size_t FindTopLevel(const std::string& t, size_t i, At at) {
  int depth = 0;
  while (i < t.size()) {
    if (const size_t end = GXORCLSkipQuoted(t, i); end != i) {
      i = end;
      continue;
    }
    if (t[i] == '(') ++depth;
    if (t[i] == ')') --depth;
    if (depth <= 0 && at(i)) return i;
    ++i;
  }
  return std::string::npos;
}

// The end of the WHERE clause that starts at `i`: the first ORDER, GROUP,
// HAVING, UNION, INTERSECT, MINUS, CONNECT, START or FOR, else the end.
size_t WhereClauseEnd(const std::string& t, size_t i) {
  static constexpr const char* kEnds[] = {"ORDER", "GROUP", "HAVING", "UNION", "INTERSECT",
                                          "MINUS", "CONNECT", "START", "FOR"};
  const size_t end = FindTopLevel(t, i, [&](size_t k) {
    for (const char* word : kEnds)
      if (KeywordAt(t, k, word)) return true;
    return false;
  });
  return end == std::string::npos ? t.size() : end;
}

size_t FindWhere(const std::string& t, size_t i) {
  return FindTopLevel(t, i, [&](size_t k) { return KeywordAt(t, k, "WHERE"); });
}

}  // namespace

bool GetNativeFunction(const std::string& name, std::string* out) {
  struct Category {
    HRESULT (*lookup)(const char*, unsigned long*);
    const char* const* table;
    unsigned long count;
  };
  static constexpr Category kCategories[] = {
      {GetNumericNativeFuncIndex, NumericFunctions, GX_NUMERIC_FUNCTION_COUNT},
      {GetStringNativeFuncIndex, StringFunctions, GX_STRING_FUNCTION_COUNT},
      {GetDateTimeNativeFuncIndex, DateTimeFunctions, GX_DATETIME_FUNCTION_COUNT},
      {GetSystemNativeFuncIndex, SystemFunctions, GX_SYSTEM_FUNCTION_COUNT},
      {GetConversionNativeFuncIndex, ConversionFunctions, GX_CONVERSION_FUNCTION_COUNT},
  };
  // Oracle's names are the escape's own: the entry at the position found.
  for (const Category& c : kCategories) {
    unsigned long index = ~0ul;
    if (c.lookup(name.c_str(), &index) == GX_OK && index < c.count) {
      *out = c.table[index];
      return true;
    }
  }
  return false;
}

HRESULT EscapeSql(const std::string& in, std::string* out) {
  OuterJoin oj;
  if (HRESULT hr = FindOuterJoinInfo(in, &oj); hr != GX_OK) return hr;
  size_t ojAt = std::string::npos;
  EscapeSqlSP(in, out, &ojAt);
  if (!oj.found || oj.tables.empty() || ojAt == std::string::npos) return GX_OK;
  // The tables in place of the escape.
  std::string tables = " ";
  for (size_t k = 0; k < oj.tables.size(); ++k) tables += (k ? " , " : "") + oj.tables[k];
  std::string conditions;
  for (size_t k = 0; k < oj.conditions.size(); ++k)
    conditions += (k ? " and " : "") + std::string(" ( ") + oj.conditions[k] + " ( + ) ) ";
  const size_t where = FindWhere(*out, ojAt);
  if (where == std::string::npos) {
    out->insert(ojAt, tables + " where " + conditions);
    return GX_OK;
  }
  // Beside a WHERE clause: the clause whole in parentheses, then the conditions.
  const size_t clauseAt = where + 5;
  const size_t clauseEnd = WhereClauseEnd(*out, clauseAt);
  out->insert(clauseEnd, " ) and " + conditions);
  out->insert(clauseAt, " (");
  out->insert(ojAt, tables);
  return GX_OK;
}

}  // namespace orcl2
