// The keyword table, ordered by first letter and length, so that a word is
// compared only with the few keywords of its first letter and length.
#include "sql_keywords.h"

#include <array>
#include <cstddef>

#include "sql_grammar.hpp"

namespace gx::sqlparse {
namespace {

// Looks up a scanned word among the dialect's keywords, whatever its case. An index computed from
// the table at compile time turns the word's first letter and length into a short run of entries,
// and the lookup compares only the remaining letters against that run. This holds only while
// keywords that share a first letter and length stand side by side in the table. All data here is
// constant, so concurrent lookups need no lock.
struct Keyword {
  std::string_view text;
  int token;
};

// Entries must be in upper case, because a lookup raises only the scanned word. A new keyword goes
// next to those of its first letter and length, and the array size grows with it. If a group were
// split, its range would also span the entries in between, whose first letter and length the
// lookup does not check.
constexpr std::array<Keyword, 134> kKeywords{{
    {"AS", TOK_AS},
    {"ALL", TOK_ALL},
    {"AND", TOK_AND},
    {"ANY", TOK_ANY},
    {"ASC", TOK_ASC},
    {"AVG", TOK_AVG},
    {"ALTER", TOK_ALTER},
    {"AUTHORIZATION", TOK_AUTHORIZATION},
    {"BY", TOK_BY},
    {"BODY", TOK_BODY},
    {"BEGIN", TOK_BEGIN},
    {"BETWEEN", TOK_BETWEEN},
    {"CHAR", TOK_CHAR},
    {"CHECK", TOK_CHECK},
    {"CLOSE", TOK_CLOSE},
    {"COBOL", TOK_COBOL},
    {"COUNT", TOK_COUNT},
    {"COMMIT", TOK_COMMIT},
    {"CREATE", TOK_CREATE},
    {"CURSOR", TOK_CURSOR},
    {"CASCADE", TOK_CASCADE},
    {"CLUSTER", TOK_CLUSTER},
    {"CURRENT", TOK_CURRENT},
    {"CHARACTER", TOK_CHARACTER},
    {"CONSTRAINT", TOK_CONSTRAINT},
    {"DEC", TOK_DEC},
    {"DATE", TOK_DATE},
    {"DESC", TOK_DESC},
    {"DELETE", TOK_DELETE},
    {"DOUBLE", TOK_DOUBLE},
    {"DECIMAL", TOK_DECIMAL},
    {"DECLARE", TOK_DECLARE},
    {"DEFAULT", TOK_DEFAULT},
    {"DISABLE", TOK_DISABLE},
    {"DISTINCT", TOK_DISTINCT},
    {"END", TOK_END},
    {"ENABLE", TOK_ENABLE},
    {"ESCAPE", TOK_ESCAPE},
    {"EXISTS", TOK_EXISTS},
    {"EXECUTE", TOK_EXECUTE},
    {"EXCEPTION", TOK_EXCEPTION},
    {"EXCEPTIONS", TOK_EXCEPTIONS},
    {"FOR", TOK_FOR},
    {"FROM", TOK_FROM},
    {"FETCH", TOK_FETCH},
    {"FLOAT", TOK_FLOAT},
    {"FORCE", TOK_FORCE},
    {"FOREIGN", TOK_FOREIGN},
    {"FORTRAN", TOK_FORTRAN},
    {"FREELIST", TOK_FREELIST},
    {"FUNCTION", TOK_FUNCTION},
    {"FREELISTS", TOK_FREELISTS},
    {"GRANT", TOK_GRANT},
    {"GROUP", TOK_GROUP},
    {"GROUPS", TOK_GROUPS},
    {"HAVING", TOK_HAVING},
    {"IN", TOK_IN},
    {"IS", TOK_IS},
    {"INT", TOK_INT},
    {"INTO", TOK_INTO},
    {"INDEX", TOK_INDEX},
    {"INSERT", TOK_INSERT},
    {"INITIAL", TOK_INITIAL},
    {"INTEGER", TOK_INTEGER},
    {"INITRANS", TOK_INITRANS},
    {"INDICATOR", TOK_INDICATOR},
    {"KEY", TOK_KEY},
    {"LIKE", TOK_LIKE},
    {"LONG", TOK_LONG},
    {"LANGUAGE", TOK_LANGUAGE},
    {"MAX", TOK_MAX},
    {"MIN", TOK_MIN},
    {"MODULE", TOK_MODULE},
    {"MAXTRANS", TOK_MAXTRANS},
    {"MLSLABEL", TOK_MLSLABEL},
    {"MAXEXTENTS", TOK_MAXEXTENTS},
    {"MINEXTENTS", TOK_MINEXTENTS},
    {"NOT", TOK_NOT},
    {"NEXT", TOK_NEXT},
    {"NULL", TOK_NULL},
    {"NUMBER", TOK_NUMBER},
    {"NOFORCE", TOK_NOFORCE},
    {"NUMERIC", TOK_NUMERIC},
    {"OF", TOK_OF},
    {"ON", TOK_ON},
    {"OR", TOK_OR},
    {"OPEN", TOK_OPEN},
    {"ORDER", TOK_ORDER},
    {"OPTION", TOK_OPTION},
    {"OPTIMAL", TOK_OPTIMAL},
    {"PL1", TOK_PL1},
    {"PASCAL", TOK_PASCAL},
    {"PUBLIC", TOK_PUBLIC},
    {"PACKAGE", TOK_PACKAGE},
    {"PCTFREE", TOK_PCTFREE},
    {"PCTUSED", TOK_PCTUSED},
    {"PRIMARY", TOK_PRIMARY},
    {"PRECISION", TOK_PRECISION},
    {"PROCEDURE", TOK_PROCEDURE},
    {"PRIVILEGES", TOK_PRIVILEGES},
    {"PCTINCREASE", TOK_PCTINCREASE},
    {"RAW", TOK_RAW},
    {"REAL", TOK_REAL},
    {"ROWID", TOK_ROWID},
    {"RETURN", TOK_RETURN},
    {"REPLACE", TOK_REPLACE},
    {"ROLLBACK", TOK_ROLLBACK},
    {"REFERENCES", TOK_REFERENCES},
    {"SET", TOK_SET},
    {"SUM", TOK_SUM},
    {"SOME", TOK_SOME},
    {"SCHEMA", TOK_SCHEMA},
    {"SELECT", TOK_SELECT},
    {"STRING", TOK_STRING},
    {"SQLCODE", TOK_SQLCODE},
    {"STORAGE", TOK_STORAGE},
    {"SMALLINT", TOK_SMALLINT},
    {"TO", TOK_TO},
    {"TABLE", TOK_TABLE},
    {"TRIGGERS", TOK_TRIGGERS},
    {"TABLESPACE", TOK_TABLESPACE},
    {"USER", TOK_USER},
    {"UNION", TOK_UNION},
    {"USING", TOK_USING},
    {"UNIQUE", TOK_UNIQUE},
    {"UPDATE", TOK_UPDATE},
    {"VIEW", TOK_VIEW},
    {"VALUES", TOK_VALUES},
    {"VARCHAR", TOK_VARCHAR},
    {"VARYING", TOK_VARYING},
    {"VARCHAR2", TOK_VARCHAR2},
    {"WITH", TOK_WITH},
    {"WORK", TOK_WORK},
    {"WHERE", TOK_WHERE},
}};

// Sizes the index rows and bounds the words looked up. A longer keyword in the table would index
// past its row, which stops the compile-time construction, so this number must be raised first.
constexpr size_t kLongestKeyword = 13;  // AUTHORIZATION

// For each first letter and length, the range of kKeywords to compare with.
struct Index {
  // Half-open: `end` is one past the last entry, and equal values mean that no keyword has that
  // letter and length. An unsigned char is enough while the table has at most 255 entries.
  struct Range {
    unsigned char begin = 0, end = 0;
  };
  Range ranges[26][kLongestKeyword + 1];
  constexpr Index() {
    for (size_t i = 0; i < kKeywords.size(); ++i) {
      Range& r = ranges[kKeywords[i].text[0] - 'A'][kKeywords[i].text.size()];
      // An equal pair marks a range not yet started, so only the first entry of a group sets
      // `begin`, while every entry moves `end`. For A with length 3, ALL at 1 through AVG at 5
      // give begin 1 and end 6.
      if (r.begin == r.end) r.begin = static_cast<unsigned char>(i);
      r.end = static_cast<unsigned char>(i + 1);
    }
  }
};
constexpr Index kIndex;

// Changes ASCII letters only and ignores the locale. Digits pass through, which lets VARCHAR2 and
// PL1 match.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

int KeywordToken(std::string_view word) {
  // The length is checked before it is used as an index; an empty word has no first letter to
  // read.
  if (word.empty() || word.size() > kLongestKeyword) return 0;
  const char first = Upper(word[0]);
  // Names may start with "_", "%" or ":", which have no row in the index.
  if (first < 'A' || first > 'Z') return 0;
  const Index::Range r = kIndex.ranges[first - 'A'][word.size()];
  for (size_t k = r.begin; k < r.end; ++k) {
    std::string_view text = kKeywords[k].text;
    // The first letter is already settled by the range, so comparing starts at 1. For "and", ALL
    // fails at its second letter and AND then matches to the end.
    size_t i = 1;
    while (i < word.size() && Upper(word[i]) == text[i]) ++i;
    if (i == word.size()) return kKeywords[k].token;
  }
  return 0;
}

}  // namespace gx::sqlparse
