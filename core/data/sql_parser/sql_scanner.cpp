// SqlScanner: the token rules, tried at each position in their order of
// precedence (see sql_scanner.h).
#include "sql_scanner.h"

#include "sql_grammar.hpp"
#include "sql_keywords.h"

namespace gx::sqlparse {
namespace {

// Turns the statement into tokens for the parser, one per call, by moving a single position
// forward through the text. Text that yields no token is skipped here but stays in the
// translation; only the AS words recorded as dropped ranges are left out of it. Names and numbers
// are read by their own methods, and the other tokens are chosen by their first character.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameStart(char c) { return IsLetter(c) || c == '_' || c == '%' || c == ':'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\r'; }

// Near the end of the text substr returns fewer characters, so the comparison fails without
// reading past it. `at` must not exceed the text's size.
bool StartsWith(std::string_view text, size_t at, std::string_view what) {
  return text.substr(at, what.size()) == what;
}

bool StartsWithNoCase(std::string_view text, size_t at, std::string_view upper) {
  // The subtraction is unsigned, so `at` must not lie beyond the end of the text.
  if (text.size() - at < upper.size()) return false;
  for (size_t i = 0; i < upper.size(); ++i) {
    char c = text[at + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != upper[i]) return false;
  }
  return true;
}

}  // namespace

// Stops on the newline rather than after it, so the next scan still sees it.
size_t SqlScanner::RestOfLine(size_t from) const {
  size_t end = m_text.find('\n', from);
  return end == std::string_view::npos ? m_text.size() : end;
}

// Returns 0 at the end of the text, which a generated parser takes as end of input; further calls
// return 0 again.
int SqlScanner::Next() {
  while (m_pos < m_text.size()) {
    const size_t start = m_pos;
    const char c = m_text[start];

    // A "#" line: blanks (space, tab, form feed) then "#" at a line start.
    if ((start == 0 || m_text[start - 1] == '\n') && (c == '#' || c == ' ' || c == '\t' || c == '\f')) {
      // Looks ahead without moving m_pos: when no "#" follows, the blanks fall through to the
      // rules below.
      size_t p = start;
      while (p < m_text.size() && (m_text[p] == ' ' || m_text[p] == '\t' || m_text[p] == '\f')) ++p;
      if (p < m_text.size() && m_text[p] == '#') {
        m_pos = RestOfLine(p);
        continue;
      }
    }
    if (IsNameStart(c)) return Word(start);
    if (IsSpace(c)) {
      size_t p = start + 1;
      while (p < m_text.size() && IsSpace(m_text[p])) ++p;
      m_pos = p;
      continue;
    }
    if (IsDigit(c)) return Number(start);

    const char next = start + 1 < m_text.size() ? m_text[start + 1] : '\0';
    // Consumes one character in advance, so single-character tokens can return at once and an
    // unknown character cannot stall the loop. Longer tokens set m_pos again. A marker "(+)"
    // therefore arrives as three tokens: TOK_LPAREN, TOK_ADD and TOK_RPAREN.
    m_pos = start + 1;
    switch (c) {
      case '.': return TOK_DOT;
      case ',': return TOK_COMMA;
      case '(':
        if (StartsWith(m_text, start, "(*.**)")) {
          m_pos = start + 6;
          continue;
        }
        return TOK_LPAREN;
      case ')': return TOK_RPAREN;
      case ';': return TOK_SEMI;
      case '\'':
        if (StartsWith(m_text, start, "'.*'")) {
          m_pos = start + 4;
          return TOK_STRING_CONST;
        }
        return TOK_SQUOTE;
      case '=': return TOK_EQ;
      case '+': return TOK_ADD;
      case '-': return TOK_SUB;
      case '*': return TOK_MUL;
      case '/':
        if (next == '/') {
          m_pos = RestOfLine(start);
          continue;
        }
        return TOK_DIV;
      case '<':
        if (next == '>' || next == '=') {
          m_pos = start + 2;
          return next == '>' ? TOK_NE : TOK_LE;
        }
        return TOK_LT;
      case '>':
        if (next == '=') {
          m_pos = start + 2;
          return TOK_GE;
        }
        return TOK_GT;
      case '!':
        if (next == '=') {
          m_pos = start + 2;
          return TOK_NE;
        }
        break;
      case '$':
        if (StartsWithNoCase(m_text, start, "$EOT$")) {
          m_pos = start + 5;
          return TOK_IDENTIFIER;
        }
        break;
      default:
        break;
    }
    // Any other character: part of the translation, no token.
  }
  return 0;
}

// Digits, then a REAL_CONST when a "." follows them (with any digits after).
int SqlScanner::Number(size_t start) {
  // "12.5" and "12." are both real constants, while ".5" gives TOK_DOT and then an integer.
  size_t p = start;
  while (p < m_text.size() && IsDigit(m_text[p])) ++p;
  int token = TOK_INTEGER_CONST;
  if (p < m_text.size() && m_text[p] == '.') {
    ++p;
    while (p < m_text.size() && IsDigit(m_text[p])) ++p;
    token = TOK_REAL_CONST;
  }
  m_pos = p;
  return token;
}

// A keyword when the whole word is one, else a name; a word that begins with
// a keyword but goes on is a name.
int SqlScanner::Word(size_t start) {
  size_t p = start;
  while (p < m_text.size() && IsNameChar(m_text[p])) ++p;
  m_pos = p;
  int token = KeywordToken(m_text.substr(start, p - start));
  if (token == 0) return TOK_IDENTIFIER;
  // The token is still returned, so the grammar sees the AS; only the translation loses it. Ranges
  // are half-open and in text order, as Translation needs to copy the text between them. In "a AS
  // b" the range is 2 to 4, and both blanks remain.
  if (token == TOK_AS && m_dropAs) m_dropped.push_back({start, p});
  return token;
}

}  // namespace gx::sqlparse
