/*
 * Prepares SQL text for a statement with plain scans and no SQL parser. EscapeSql rewrites JDBC
 * date and time escapes as quoted literals. GetSybTableName splits a query into tokens and returns
 * its table when exactly one can be recognised, with an empty string as the answer for everything
 * else; a caller can use that to choose between a cursor and an ordinary query.
 */
#include "syb2_sql_text.h"

#include <cctype>
#include <cstdio>
#include <strings.h>
#include <vector>

#include "driver_kit/date_parser.h"

namespace syb2 {

void EscapeSql(const std::string& in, std::string* out) {
  // The output is emptied before the input is read, so the two must be different strings.
  out->clear();
  out->reserve(in.size());
  size_t at = 0;
  while (at < in.size()) {
    const size_t open = in.find('{', at);
    if (open == std::string::npos) break;
    out->append(in, at, open - at);
    const char next = open + 1 < in.size() ? in[open + 1] : '\0';
    if (next != 'd' && next != 't') {  // another escape: its brace left out
      at = open + 1;
      continue;
    }
    // An escape without its closing brace reaches to the end of the text.
    const size_t close = in.find('}', open);
    const size_t end = close == std::string::npos ? in.size() : close + 1;
    const std::string escape = in.substr(open, end - open);
    // The structure starts at zero because year, month and day all being 0 selects the literal
    // without a date. Year 2024, month 3, day 5 with no time gives '2024-03-05 00:00:00'.
    tagGXDATETIME t{};
    GXParseDate(&t, escape.c_str(), 0);
    char literal[64];
    if (t.year == 0 && t.month == 0 && t.day == 0)
      std::snprintf(literal, sizeof literal, "'%2.2d:%2.2d:%2.2d'", t.hour % 24, t.minute % 60, t.second % 60);
    else
      std::snprintf(literal, sizeof literal, "'%4.4d-%2.2d-%2.2d %2.2d:%2.2d:%2.2d'", t.year % 9999, t.month % 13,
                    t.day % 32, t.hour % 24, t.minute % 60, t.second % 60);
    out->append(literal);
    at = end;
  }
  if (at < in.size()) out->append(in, at, std::string::npos);
}

namespace {

// Runs of blanks and tabs produce no empty tokens. Other characters, a comma included, stay
// attached to the token they touch.
std::vector<std::string> Tokens(const std::string& sql) {
  std::vector<std::string> tokens;
  size_t at = 0;
  while (at < sql.size()) {
    while (at < sql.size() && (sql[at] == ' ' || sql[at] == '\t')) ++at;
    const size_t start = at;
    while (at < sql.size() && sql[at] != ' ' && sql[at] != '\t') ++at;
    if (at > start) tokens.push_back(sql.substr(start, at - start));
  }
  return tokens;
}

bool Is(const std::string& token, const char* word) { return strcasecmp(token.c_str(), word) == 0; }
bool HasComma(const std::string& token) { return token.find(',') != std::string::npos; }

}  // namespace

std::string GetSybTableName(const std::string& sql) {
  // For "SELECT a FROM t INDEX i1 WHERE b = 1" the table is token 3, INDEX moves the position from
  // 4 to 6, and WHERE there confirms t. In "SELECT a FROM t x , u" the comma after x shows a join,
  // so the result is empty.
  const std::vector<std::string> t = Tokens(sql);
  if (t.empty() || !Is(t[0], "SELECT")) return "";
  // The token after the first FROM (a select list may hold blanks).
  size_t i = 2;
  while (i < t.size() && !Is(t[i], "FROM")) ++i;
  // Steps past FROM. When none was found the position is already at or past the end, and the next
  // test answers with an empty string.
  ++i;
  if (i >= t.size() || HasComma(t[i])) return "";
  const std::string table = t[i++];
  // The hints after the table, each with its argument.
  while (i < t.size()) {
    if (HasComma(t[i])) return "";
    if (Is(t[i], "INDEX") || Is(t[i], "PREFETCH") || Is(t[i], "LRU") || Is(t[i], "MRU") || Is(t[i], "HOLDLOCK") ||
        Is(t[i], "NOHOLDLOCK") || Is(t[i], "SHARED")) {
      i += 2;
    } else if (Is(t[i], "PARALLEL")) {
      i += 2;
      // PARALLEL may be followed by one more number after its argument; a token that starts with a
      // digit is taken as that.
      if (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i][0]))) ++i;
    } else {
      break;
    }
    // The argument just skipped may itself carry the comma that starts a second table.
    if (i - 1 < t.size() && HasComma(t[i - 1])) return "";
  }
  if (i >= t.size()) return table;
  for (const char* end : {"WHERE", "GROUP", "HAVING", "ORDER", "COMPUTE", "FOR", "AT"})
    if (Is(t[i], end)) return table;
  // A correlation name: a join when a ',' follows it.
  if (i + 1 < t.size() && HasComma(t[i + 1])) return "";
  return table;
}

}  // namespace syb2
