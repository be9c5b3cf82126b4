// Outer-join rewriting, one marker at a time from the start of the text.
#include "join_rewrite.h"

#include "join_on_rewrite.h"

#include <array>
#include <cstring>

namespace gx::sqlparse {
namespace {

constexpr std::string_view kMarker = "(+)";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool Contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

using Spellings = std::array<std::string_view, 3>;
constexpr Spellings kWhere = {"Where", "WHERE", "where"};
constexpr Spellings kFrom = {"From", "FROM", "from"};

bool IsKeywordAt(const std::string& t, size_t at, const Spellings& spellings) {
  if ((t[at] | 0x20) != (spellings[0][0] | 0x20)) return false;  // the usual case, cheaply
  for (std::string_view s : spellings)
    if (t.compare(at, s.size(), s) == 0) return true;
  return false;
}

// The nearest WHERE (its first letter) with a blank before and after it,
// the blank after lying before `limit`; npos when there is none.
size_t WhereBefore(const std::string& t, size_t limit) {
  const size_t len = 5;
  if (limit < len + 2) return std::string::npos;
  for (size_t i = limit - len - 1; i >= 1; --i)
    if (IsBlank(t[i - 1]) && IsBlank(t[i + len]) && IsKeywordAt(t, i, kWhere)) return i;
  return std::string::npos;
}

bool IsWordEdge(char c) { return IsBlank(c) || c == ','; }

// The nearest `word` standing alone (a blank or "," on each side), the
// character after it lying before `limit`.
size_t WordBefore(const std::string& t, size_t limit, std::string_view word) {
  if (word.empty() || limit < word.size() + 2) return std::string::npos;
  for (size_t j = limit - word.size() - 1; j >= 1; --j)
    if (IsWordEdge(t[j - 1]) && IsWordEdge(t[j + word.size()]) && t.compare(j, word.size(), word) == 0) return j;
  return std::string::npos;
}

struct JoinPlace {
  size_t at;  // the comma, or the F of FROM
  bool comma;
};

// Going back from `limit`: the first "," or keyword FROM.
bool CommaOrFromBefore(const std::string& t, size_t limit, JoinPlace& place) {
  for (size_t k = limit; k-- > 0;) {
    if (t[k] == ',') {
      place = {k, true};
      return true;
    }
    if (k >= 5 && IsBlank(t[k]) && IsBlank(t[k - 5]) && IsKeywordAt(t, k - 4, kFrom)) {
      place = {k - 4, false};
      return true;
    }
  }
  return false;
}

// a(+) = b: the marker through the "=" becomes " =*" and blanks.
void StarEqualsRight(std::string& t) {
  for (size_t m = t.find(kMarker); m != std::string::npos; m = t.find(kMarker, m + 1)) {
    size_t p = m + kMarker.size();
    while (p < t.size() && IsBlank(t[p])) ++p;
    if (p == t.size() || t[p] != '=') continue;  // left for the left rewrite
    t[m] = ' ';
    t[m + 1] = '=';
    t[m + 2] = '*';
    for (size_t q = m + 3; q <= p; ++q) t[q] = ' ';
    m = p;
  }
}

// a = b(+): the marker goes, the text back to the "=" moves one place on, and
// the "=" becomes "*=".
void StarEqualsLeft(std::string& t) {
  for (size_t m = t.find(kMarker); m != std::string::npos; m = t.find(kMarker, m + 1)) {
    t.replace(m, kMarker.size(), kMarker.size(), ' ');
    size_t e = m == 0 ? std::string::npos : t.rfind('=', m - 1);
    if (e == std::string::npos) continue;
    std::memmove(&t[e + 1], &t[e], m - e);
    t[e] = '*';
  }
}

// Family OuterKeyword, for the marker at `m`: blanks it, finds the marked
// table and puts OUTER before it in the FROM list. Returns how many
// characters were inserted before the marker.
size_t RewriteMarker(std::string& t, size_t m) {
  t.replace(m, kMarker.size(), kMarker.size(), ' ');
  size_t p = m;
  while (p > 0 && IsBlank(t[p - 1])) --p;
  const size_t wordEnd = p;
  while (p > 0 && !IsBlank(t[p - 1])) --p;
  const std::string word = t.substr(p, wordEnd - p);
  const std::string qualifier = word.substr(0, word.find('.'));

  const size_t where = WhereBefore(t, p);
  if (where == std::string::npos) return 0;
  const size_t table = WordBefore(t, where, qualifier);
  if (table == std::string::npos) return 0;
  JoinPlace place;
  if (!CommaOrFromBefore(t, table, place)) return 0;
  t.insert(place.comma ? place.at + 1 : place.at + 4, " OUTER ");
  return 7;
}

void RewriteEveryMarker(std::string& t) {
  for (size_t m = t.find(kMarker); m != std::string::npos;) {
    m += RewriteMarker(t, m);
    m = t.find(kMarker, m + kMarker.size());
  }
}

size_t CountMarkers(const std::string& t, size_t stopAbove) {
  size_t n = 0;
  for (size_t m = t.find(kMarker); m != std::string::npos && n <= stopAbove; m = t.find(kMarker, m + 1)) ++n;
  return n;
}

}  // namespace

JoinFamily JoinFamilyOf(std::string_view db) {
  if (Contains(db, "SQL Server") || Contains(db, "SQLServer") || Contains(db, "Sybase")) return JoinFamily::StarEquals;
  if (Contains(db, "Informix")) return JoinFamily::OuterKeyword;
  if (Contains(db, "db2") || Contains(db, "DB2")) return JoinFamily::JoinOn;
  return JoinFamily::None;
}

bool DropsAs(std::string_view db) {
  return Contains(db, "sql server") || Contains(db, "sqlserver") || Contains(db, "sybase") || Contains(db, "db2");
}

JoinRewrite ReplaceJoins(std::string& text, JoinFamily family, unsigned rightMarkers, unsigned leftMarkers) {
  if (family == JoinFamily::None || (rightMarkers == 0 && leftMarkers == 0)) return JoinRewrite::Done;
  if (CountMarkers(text, kMaxJoinMarkers) > kMaxJoinMarkers) return JoinRewrite::TooMany;
  switch (family) {
    case JoinFamily::StarEquals:
      if (rightMarkers > 0) StarEqualsRight(text);
      if (leftMarkers > 0) StarEqualsLeft(text);
      return JoinRewrite::Done;
    case JoinFamily::OuterKeyword:
      RewriteEveryMarker(text);
      return JoinRewrite::Done;
    case JoinFamily::JoinOn:
      return RewriteJoinsOn(text) ? JoinRewrite::Done : JoinRewrite::Refused;
    case JoinFamily::None:
      break;
  }
  return JoinRewrite::Done;
}

}  // namespace gx::sqlparse
