// The keyword table, sorted for a binary search of the upper-cased word.
#include "sql_keywords.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "sql_grammar.hpp"

namespace gx::sqlparse {
namespace {

// The text views point at string literals, which live as long as the program, so rows can be built
// at compile time and copied freely.
struct Keyword {
  std::string_view text;
  int token;
};

// Rows must stay in ascending byte order, with a word before its own extensions: CHAR, CHARACTER,
// CHECK. A row out of place can make the search miss it or its neighbours. The count must equal
// the number of rows: too small does not compile, and too large adds rows with empty text at the
// end, which breaks the order.
constexpr std::array<Keyword, 134> kKeywords{{
    {"ALL", TOK_ALL},
    {"ALTER", TOK_ALTER},
    {"AND", TOK_AND},
    {"ANY", TOK_ANY},
    {"AS", TOK_AS},
    {"ASC", TOK_ASC},
    {"AUTHORIZATION", TOK_AUTHORIZATION},
    {"AVG", TOK_AVG},
    {"BEGIN", TOK_BEGIN},
    {"BETWEEN", TOK_BETWEEN},
    {"BODY", TOK_BODY},
    {"BY", TOK_BY},
    {"CASCADE", TOK_CASCADE},
    {"CHAR", TOK_CHAR},
    {"CHARACTER", TOK_CHARACTER},
    {"CHECK", TOK_CHECK},
    {"CLOSE", TOK_CLOSE},
    {"CLUSTER", TOK_CLUSTER},
    {"COBOL", TOK_COBOL},
    {"COMMIT", TOK_COMMIT},
    {"CONSTRAINT", TOK_CONSTRAINT},
    {"COUNT", TOK_COUNT},
    {"CREATE", TOK_CREATE},
    {"CURRENT", TOK_CURRENT},
    {"CURSOR", TOK_CURSOR},
    {"DATE", TOK_DATE},
    {"DEC", TOK_DEC},
    {"DECIMAL", TOK_DECIMAL},
    {"DECLARE", TOK_DECLARE},
    {"DEFAULT", TOK_DEFAULT},
    {"DELETE", TOK_DELETE},
    {"DESC", TOK_DESC},
    {"DISABLE", TOK_DISABLE},
    {"DISTINCT", TOK_DISTINCT},
    {"DOUBLE", TOK_DOUBLE},
    {"ENABLE", TOK_ENABLE},
    {"END", TOK_END},
    {"ESCAPE", TOK_ESCAPE},
    {"EXCEPTION", TOK_EXCEPTION},
    {"EXCEPTIONS", TOK_EXCEPTIONS},
    {"EXECUTE", TOK_EXECUTE},
    {"EXISTS", TOK_EXISTS},
    {"FETCH", TOK_FETCH},
    {"FLOAT", TOK_FLOAT},
    {"FOR", TOK_FOR},
    {"FORCE", TOK_FORCE},
    {"FOREIGN", TOK_FOREIGN},
    {"FORTRAN", TOK_FORTRAN},
    {"FREELIST", TOK_FREELIST},
    {"FREELISTS", TOK_FREELISTS},
    {"FROM", TOK_FROM},
    {"FUNCTION", TOK_FUNCTION},
    {"GRANT", TOK_GRANT},
    {"GROUP", TOK_GROUP},
    {"GROUPS", TOK_GROUPS},
    {"HAVING", TOK_HAVING},
    {"IN", TOK_IN},
    {"INDEX", TOK_INDEX},
    {"INDICATOR", TOK_INDICATOR},
    {"INITIAL", TOK_INITIAL},
    {"INITRANS", TOK_INITRANS},
    {"INSERT", TOK_INSERT},
    {"INT", TOK_INT},
    {"INTEGER", TOK_INTEGER},
    {"INTO", TOK_INTO},
    {"IS", TOK_IS},
    {"KEY", TOK_KEY},
    {"LANGUAGE", TOK_LANGUAGE},
    {"LIKE", TOK_LIKE},
    {"LONG", TOK_LONG},
    {"MAX", TOK_MAX},
    {"MAXEXTENTS", TOK_MAXEXTENTS},
    {"MAXTRANS", TOK_MAXTRANS},
    {"MIN", TOK_MIN},
    {"MINEXTENTS", TOK_MINEXTENTS},
    {"MLSLABEL", TOK_MLSLABEL},
    {"MODULE", TOK_MODULE},
    {"NEXT", TOK_NEXT},
    {"NOFORCE", TOK_NOFORCE},
    {"NOT", TOK_NOT},
    {"NULL", TOK_NULL},
    {"NUMBER", TOK_NUMBER},
    {"NUMERIC", TOK_NUMERIC},
    {"OF", TOK_OF},
    {"ON", TOK_ON},
    {"OPEN", TOK_OPEN},
    {"OPTIMAL", TOK_OPTIMAL},
    {"OPTION", TOK_OPTION},
    {"OR", TOK_OR},
    {"ORDER", TOK_ORDER},
    {"PACKAGE", TOK_PACKAGE},
    {"PASCAL", TOK_PASCAL},
    {"PCTFREE", TOK_PCTFREE},
    {"PCTINCREASE", TOK_PCTINCREASE},
    {"PCTUSED", TOK_PCTUSED},
    {"PL1", TOK_PL1},
    {"PRECISION", TOK_PRECISION},
    {"PRIMARY", TOK_PRIMARY},
    {"PRIVILEGES", TOK_PRIVILEGES},
    {"PROCEDURE", TOK_PROCEDURE},
    {"PUBLIC", TOK_PUBLIC},
    {"RAW", TOK_RAW},
    {"REAL", TOK_REAL},
    {"REFERENCES", TOK_REFERENCES},
    {"REPLACE", TOK_REPLACE},
    {"RETURN", TOK_RETURN},
    {"ROLLBACK", TOK_ROLLBACK},
    {"ROWID", TOK_ROWID},
    {"SCHEMA", TOK_SCHEMA},
    {"SELECT", TOK_SELECT},
    {"SET", TOK_SET},
    {"SMALLINT", TOK_SMALLINT},
    {"SOME", TOK_SOME},
    {"SQLCODE", TOK_SQLCODE},
    {"STORAGE", TOK_STORAGE},
    {"STRING", TOK_STRING},
    {"SUM", TOK_SUM},
    {"TABLE", TOK_TABLE},
    {"TABLESPACE", TOK_TABLESPACE},
    {"TO", TOK_TO},
    {"TRIGGERS", TOK_TRIGGERS},
    {"UNION", TOK_UNION},
    {"UNIQUE", TOK_UNIQUE},
    {"UPDATE", TOK_UPDATE},
    {"USER", TOK_USER},
    {"USING", TOK_USING},
    {"VALUES", TOK_VALUES},
    {"VARCHAR", TOK_VARCHAR},
    {"VARCHAR2", TOK_VARCHAR2},
    {"VARYING", TOK_VARYING},
    {"VIEW", TOK_VIEW},
    {"WHERE", TOK_WHERE},
    {"WITH", TOK_WITH},
    {"WORK", TOK_WORK},
}};

// Sizes the buffer in KeywordToken and rejects longer words there. Adding a longer keyword means
// raising this too, or that keyword is never found.
constexpr size_t kLongestKeyword = 13;  // AUTHORIZATION

}  // namespace

// Returns the token of a keyword in any letter case, or 0 for any other word. An empty word also
// gives 0: the search stops at ALL, which is not equal to it.
int KeywordToken(std::string_view word) {
  // Must come before the copy below, which has room for no more than this many characters.
  if (word.size() > kLongestKeyword) return 0;
  // Not zero-terminated or cleared; the view made below covers just the characters written.
  char upper[kLongestKeyword];
  for (size_t i = 0; i < word.size(); ++i) {
    char c = word[i];
    // Plain ASCII arithmetic, independent of the locale: 'e' (101) becomes 101 - 97 + 65 = 69,
    // 'E'. Digits, underscores and bytes above 127 pass unchanged, so VARCHAR2 still matches.
    upper[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  std::string_view key(upper, word.size());
  // Finds the first row not less than the key, which need not be a match: "charts" becomes CHARTS
  // and lands on CHECK.
  auto it = std::lower_bound(kKeywords.begin(), kKeywords.end(), key,
                             [](const Keyword& k, std::string_view w) { return k.text < w; });
  // The end test comes first because a key above WORK, such as ZONE, leaves no row to read.
  return (it != kKeywords.end() && it->text == key) ? it->token : 0;
}

}  // namespace gx::sqlparse
