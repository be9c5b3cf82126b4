/*
 * Cuts statement text into consecutive tokens in one pass from left to right. Each branch moves i
 * past its token and then calls push, which takes the text from start to i, so the tokens cover
 * the text without gaps and joining them restores it. Blanks and comments both become Space
 * tokens, which later code can skip when it parses and still copy when it writes. On failure,
 * tokens holds what was read up to the error.
 */
#include "sql_lexer.h"

#include "ora_codes.h"

#include <cctype>

namespace gxoci {
namespace {

// Bytes from 0x80 up count as letters, so names in UTF-8 stay whole. Digits, $ and # may continue
// a word but not start one.
bool word_start(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool word_char(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c == '#' || c >= 0x80; }

std::string upper(std::string_view s) {
  std::string u(s);
  for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

}  // namespace

bool lex_sql(std::string_view sql, std::vector<Token>& tokens, LexError& err) {
  tokens.clear();
  if (sql.size() > kMaxSqlBytes) {
    err = {kStringTooLong, 0};
    return false;
  }
  size_t i = 0;
  const size_t n = sql.size();
  auto push = [&](TokenKind kind, size_t start, std::string name = {}) {
    tokens.push_back(Token{kind, sql.substr(start, i - start), start, std::move(name)});
  };
  while (i < n) {
    // Tested before each token, so a text of exactly kMaxTokens tokens passes and one with
    // anything left over fails.
    if (tokens.size() >= kMaxTokens) {
      err = {kStringTooLong, i};
      return false;
    }
    const size_t start = i;
    const unsigned char c = static_cast<unsigned char>(sql[i]);
    if (std::isspace(c)) {
      while (i < n && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
      push(TokenKind::Space, start);
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      while (i < n && sql[i] != '\n') ++i;
      push(TokenKind::Space, start);
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      const size_t close = sql.find("*/", i + 2);
      // An unclosed comment runs to the end of the text and is no error.
      i = close == std::string_view::npos ? n : close + 2;
      push(TokenKind::Space, start);
    } else if (word_start(c)) {
      while (i < n && word_char(static_cast<unsigned char>(sql[i]))) ++i;
      push(TokenKind::Word, start, upper(sql.substr(start, i - start)));
    } else if (std::isdigit(c) || (c == '.' && i + 1 < n && std::isdigit(static_cast<unsigned char>(sql[i + 1])))) {
      while (i < n && (std::isdigit(static_cast<unsigned char>(sql[i])) || sql[i] == '.')) ++i;
      // The exponent belongs to the number only if a digit follows: 1e5 and 1E-5 are one token,
      // while 1em gives the number 1 and the word EM.
      if (i < n && (sql[i] == 'e' || sql[i] == 'E')) {
        size_t j = i + 1;
        if (j < n && (sql[j] == '+' || sql[j] == '-')) ++j;
        if (j < n && std::isdigit(static_cast<unsigned char>(sql[j]))) {
          i = j;
          while (i < n && std::isdigit(static_cast<unsigned char>(sql[i]))) ++i;
        }
      }
      push(TokenKind::Number, start);
    } else if (c == '\'') {
      ++i;
      for (;;) {
        if (i >= n) {
          err = {kQuoteNotTerminated, start};
          return false;
        }
        if (sql[i] == '\'') {
          // A doubled quote does not end the string, so 'it''s' is one token, kept with all its
          // quotes. A colon or question mark inside it is therefore never taken for a placeholder.
          if (i + 1 < n && sql[i + 1] == '\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      push(TokenKind::String, start);
    } else if (c == '"') {
      // The name ends at the very next double quote, so a Quoted name never contains one. Its case
      // is kept.
      const size_t close = sql.find('"', i + 1);
      if (close == std::string_view::npos) {
        err = {kQuoteNotTerminated, start};
        return false;
      }
      i = close + 1;
      push(TokenKind::Quoted, start, std::string(sql.substr(start + 1, close - start - 1)));
    } else if (c == ':') {
      // Tested before placeholders so that := is not read as a colon without a name. Digits may
      // come first in a placeholder, so :1 is as valid as :name.
      if (i + 1 < n && sql[i + 1] == '=') {
        i += 2;
        push(TokenKind::Assign, start);
      } else {
        ++i;
        while (i < n && word_char(static_cast<unsigned char>(sql[i]))) ++i;
        if (i == start + 1) {
          err = {kIllegalVariable, start};
          return false;
        }
        push(TokenKind::Placeholder, start, upper(sql.substr(start + 1, i - start - 1)));
      }
    } else if (c == '?') {
      ++i;
      push(TokenKind::Question, start);
    } else {
      ++i;
      push(TokenKind::Punct, start);
    }
  }
  return true;
}

}  // namespace gxoci
