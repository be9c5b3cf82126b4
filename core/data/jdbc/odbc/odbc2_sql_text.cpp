/*
 * Rewrites and inspects SQL text by scanning characters and words, not by parsing it. EscapeSql
 * makes one pass over the text, steps over quoted literals and hands date and time escapes to
 * OracleDate. The other functions work on the list UpperWords cuts, which is split at blanks and
 * line ends alone, so commas and brackets stay attached to their neighbours. Nothing is kept
 * between calls.
 */
#include "odbc2_sql_text.h"

#include <cctype>
#include <cstdio>
#include <vector>

#include "driver_kit/date_parser.h"
#include "driver_kit/sql_values.h"

namespace {

size_t SkipBlanks(const std::string& text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// The TO_DATE form of one date or time escape, false when its date does not read.
bool OracleDate(const std::string& escape, std::string* out) {
  tagGXDATETIME d{};
  if (GXParseDate(&d, escape.c_str(), 0) != GX_OK) return false;
  char text[128];
  // With year, month and day all zero the escape held only a time, so only the time is written:
  // 10:20:30 becomes TO_DATE('10:20:30','HH24:MI:SS').
  if (d.year == 0 && d.month == 0 && d.day == 0)
    std::snprintf(text, sizeof text, "TO_DATE('%2.2d:%2.2d:%2.2d','HH24:MI:SS')", d.hour % 24, d.minute % 60,
                  d.second % 60);
  else
    std::snprintf(text, sizeof text, "TO_DATE('%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d','YYYY-MM-DD HH24:MI:SS')",
                  d.year % 9999, d.month % 13, d.day % 32, d.hour % 24, d.minute % 60, d.second % 60);
  *out += text;
  return true;
}

// "insert into T(a) values(1)" gives INSERT, INTO, T(A) and VALUES(1); callers must allow for
// brackets glued to a word.
std::vector<std::string> UpperWords(const std::string& query) {
  std::vector<std::string> words;
  std::string word;
  for (char c : query) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has no promised content, so it is cleared before the next word is
      // built.
      word.clear();
      continue;
    }
    word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

bool Has(const std::string& word, const char* chars) { return word.find_first_of(chars) != std::string::npos; }

bool OneOf(const std::string& word, std::initializer_list<const char*> set) {
  for (const char* w : set)
    if (word == w) return true;
  return false;
}

}  // namespace

void EscapeSql(const std::string& in, int32_t dbmsKind, std::string* out) {
  out->clear();
  if (dbmsKind != GX_DBMS_ORACLE) {
    *out = in;
    return;
  }
  out->reserve(in.size());
  for (size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    // Copying the literal whole keeps a brace inside it from being taken for an escape. A doubled
    // quote simply reads as two literals side by side.
    if (c == '\'') {  // a literal, to its closing quote
      const size_t end = in.find('\'', i + 1);
      const size_t stop = end == std::string::npos ? in.size() : end + 1;
      out->append(in, i, stop - i);
      // The loop's own ++i then lands on the first character after the copied part.
      i = stop - 1;
      continue;
    }
    if (c != '{') {
      *out += c;
      continue;
    }
    const size_t end = in.find('}', i);
    const size_t stop = end == std::string::npos ? in.size() : end + 1;
    const size_t kind = SkipBlanks(in, i + 1);
    // The kind letter must stand alone, except that t may be followed by s; this lets d, t and ts
    // through and stops longer words.
    const bool date = kind < in.size() && (in[kind] == 'd' || in[kind] == 't' || in[kind] == 'D' || in[kind] == 'T') &&
                      (kind + 1 >= in.size() || !std::isalpha(static_cast<unsigned char>(in[kind + 1])) ||
                       ((in[kind] == 't' || in[kind] == 'T') && (in[kind + 1] == 's' || in[kind + 1] == 'S')));
    // Blanks after the brace are dropped for the parser. OracleDate appends nothing when it fails,
    // so the original text can still be copied in its place.
    if (!date || !OracleDate("{" + in.substr(kind, stop - kind), out)) out->append(in, i, stop - i);
    i = stop - 1;
  }
}

std::string GetODBCTableName(const std::string& query) {
  const std::vector<std::string> w = UpperWords(query);
  size_t from = 0;
  while (from < w.size() && w[from] != "FROM") ++from;
  // Covers both a missing FROM, where from equals w.size(), and a FROM with nothing after it.
  if (from + 1 >= w.size()) return {};
  const std::string& table = w[from + 1];
  if (Has(table, ",")) return {};
  if (from + 2 >= w.size()) return table;
  const std::string& next = w[from + 2];
  if (Has(next, ",(")) return {};
  if (OneOf(next, {"WHERE", "GROUP", "HAVING", "ORDER", "OPTIMIZE", "FOR", "FETCH"})) return table;
  if (OneOf(next, {"UNION", "INTERSECT", "EXCEPT"})) return {};
  // An alias: the table stands unless a further table follows.
  if (from + 3 >= w.size() || !Has(w[from + 3], ",")) return table;
  // Reached by "FROM A X , B", where the word after the alias X holds a comma.
  return {};
}

std::string GetODBC2TableName(const std::string& query) {
  const std::vector<std::string> w = UpperWords(query);
  size_t into = 0;
  while (into < w.size() && w[into] != "INTO") ++into;
  if (into + 1 >= w.size()) return {};
  std::string table = w[into + 1];
  if (const size_t paren = table.find('('); paren != std::string::npos) {
    table.resize(paren);
    return table;
  }
  if (into + 2 >= w.size()) return table;
  const std::string& next = w[into + 2];
  // VALUES is searched for inside the word because its list may be glued on, as in VALUES(1).
  if (Has(next, "(") || next.find("VALUES") != std::string::npos) return table;
  return {};
}

// The search errs towards false: a column called OUTPUT_DATE is enough to treat the change as one
// that may produce rows.
bool GXODBC2ChangesWithoutRows(const std::string& query) {
  const std::vector<std::string> w = UpperWords(query);
  if (w.empty() || !OneOf(w[0], {"INSERT", "UPDATE", "DELETE"})) return false;
  for (const std::string& word : w)
    if (word.find("RETURNING") != std::string::npos || word.find("OUTPUT") != std::string::npos) return false;
  return true;
}
