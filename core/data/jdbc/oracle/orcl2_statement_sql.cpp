// The positioned-update rewrite and the table of an updatable query.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "driver_kit/sql_values.h"

#include "orcl2_statement.h"

namespace orcl2 {
namespace {

// Text-level SQL helpers that share no state: one turns a positioned update into one keyed by
// rowid, one names the single table behind a query, and one renders a value as Oracle SQL text.
// The first two search an upper-cased copy of the statement and match whole words, not a parse
// tree. A text they cannot place is answered with GXE_NOTAVAILABLE or an empty name.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Changes byte for byte, so an offset found in the copy is valid in the original. The cast matters
// because toupper is undefined for negative char values.
std::string Upper(const std::string& s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// The position of the word `word` (upper case) in `upper` from `from`, standing
// alone (not inside a longer name); npos when none.
size_t FindWord(const std::string& upper, const char* word, size_t from = 0) {
  const size_t n = std::strlen(word);
  auto part = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '#'; };
  // A hit inside a longer name moves the search on by one: in "VALID_FROM, X FROM T" the first
  // FROM follows '_', so the second is returned.
  for (size_t at = upper.find(word, from); at != std::string::npos; at = upper.find(word, at + 1)) {
    if ((at == 0 || !part(upper[at - 1])) && (at + n >= upper.size() || !part(upper[at + n]))) return at;
  }
  return std::string::npos;
}

}  // namespace

// "UPDATE t SET a = 1 WHERE CURRENT OF c1;" gives "UPDATE t SET a = 1 WHERE rowid = :1" and the
// name "c1", in the case it was written. Both outputs are written only on success.
HRESULT MapCursToRowids(const std::string& sql, std::string* out, std::string* cursorName) {
  const std::string upper = Upper(sql);
  if (FindWord(upper, "UPDATE") == std::string::npos) return GXE_NOTAVAILABLE;
  const size_t where = FindWord(upper, "WHERE");
  if (where == std::string::npos) return GXE_NOTAVAILABLE;
  const size_t current = FindWord(upper, "CURRENT", where);
  if (current == std::string::npos) return GXE_NOTAVAILABLE;
  size_t at = current + 7;
  while (at < sql.size() && Blank(sql[at])) ++at;
  // `at` is at most the text's size here, so compare cannot throw; at the very end it just fails
  // to match.
  if (upper.compare(at, 2, "OF") != 0 || at + 2 >= sql.size() || !Blank(sql[at + 2])) return GXE_NOTAVAILABLE;
  at += 2;
  while (at < sql.size() && Blank(sql[at])) ++at;
  size_t end = sql.size();
  while (end > at && (Blank(sql[end - 1]) || sql[end - 1] == ';')) --end;
  if (end == at || end - at >= GX_ORCL2_CURSOR_NAME) return GXE_NOTAVAILABLE;
  for (size_t i = at; i < end; ++i)
    if (Blank(sql[i])) return GXE_NOTAVAILABLE;  // something after the name
  *cursorName = sql.substr(at, end - at);
  *out = sql.substr(0, current) + "rowid = :1";
  return GX_OK;
}

// The name comes back in upper case: "select * from emp e where x = 1" gives "EMP". Empty means no
// single plain table was recognised.
std::string GetOrclTableName(const std::string& sql) {
  const std::string upper = Upper(sql);
  const size_t from = FindWord(upper, "FROM");
  if (from == std::string::npos) return {};
  // The next words after FROM, split on blanks.
  std::vector<std::string> words;
  // Three words are enough: the table, an alias or keyword, and what follows the alias. Commas
  // stay attached to their word, so "a,b" arrives as "A,B".
  for (size_t at = from + 4; at < upper.size() && words.size() < 3;) {
    while (at < upper.size() && Blank(upper[at])) ++at;
    size_t end = at;
    while (end < upper.size() && !Blank(upper[end])) ++end;
    if (end > at) words.push_back(upper.substr(at, end - at));
    at = end;
  }
  if (words.empty() || words[0].find(',') != std::string::npos || words[0].find('(') != std::string::npos) return {};
  if (words.size() == 1) return words[0];
  const std::string& next = words[1];
  if (next.find(',') != std::string::npos || next.find('(') != std::string::npos) return {};
  // One of these straight after the table means there is no alias, and the rest of the text is not
  // looked at.
  for (const char* keep : {"WHERE", "GROUP", "HAVING", "ORDER", "START", "CONNECT"})
    if (next == keep) return words[0];
  for (const char* drop : {"UNION", "INTERSECT", "MINUS", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "NATURAL"})
    if (next == drop) return {};
  // An alias: a comma after it starts a second table.
  if (words.size() > 2 && words[2].find(',') != std::string::npos) return {};
  if (words.size() > 2 && (words[2] == "UNION" || words[2] == "INTERSECT" || words[2] == "MINUS")) return {};
  if (next.back() == ',') return {};
  return words[0];
}

// Appends to what `out` already holds; a refused value leaves it unchanged.
HRESULT AppendValue(std::string* out, const tagGXVAL& value, unsigned long length, unsigned long index) {
  if (!out) return GXE_POINTER;
  switch (value.vt) {
    case 1: *out += "NULL"; return GX_OK;
    case 3: *out += std::to_string(value.lVal); return GX_OK;
    case 5: {
      char text[32];
      // The longest finite result, such as a negative number with a three-digit exponent, takes 24
      // characters and fits.
      std::snprintf(text, sizeof text, "%.17g", value.dblVal);  // reads back as the same double
      *out += text;
      return GX_OK;
    }
    case 30: {
      if (!value.pstrVal) return GXE_NOTAVAILABLE;
      const std::string_view text(value.pstrVal, std::strlen(value.pstrVal));
      // `length` counts the text and its terminator: more means a NUL inside it.
      if (length > text.size() + 1) return GXE_NOTAVAILABLE;
      *out += "'" + EscapeQuotes(text, '\'') + "'";
      return GX_OK;
    }
    case 24: {
      // A null pointer is accepted only with length 0, which gives HEXTORAW('').
      if (!value.pbyteVal && length) return GXE_NOTAVAILABLE;
      static constexpr char kDigits[] = "0123456789abcdef";
      std::string hex = "HEXTORAW('";
      for (unsigned long i = 0; i < length; ++i) {
        // High half first: the byte 0x1f becomes "1f".
        hex += kDigits[value.pbyteVal[i] >> 4];
        hex += kDigits[value.pbyteVal[i] & 15];
      }
      *out += hex + "')";
      return GX_OK;
    }
    // Index 0 becomes ":2", leaving ":1" free, the number MapCursToRowids gives the rowid.
    case 65: *out += ":" + std::to_string(index + 2); return GX_OK;
    default: return 0x80240011;
  }
}

}  // namespace orcl2
