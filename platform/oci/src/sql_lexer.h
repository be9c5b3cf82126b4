// Splits statement text into tokens. Bounded: texts up to kMaxSqlBytes and
// kMaxTokens tokens.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace gxoci {

constexpr size_t kMaxSqlBytes = 1 << 20;
constexpr size_t kMaxTokens = 200000;

enum class TokenKind { Space, Word, Quoted, String, Number, Placeholder, Assign, Question, Punct };

struct Token {
  TokenKind kind;
  std::string_view text;  // into the lexed text
  size_t offset;
  // Word: the word in upper case; Quoted: the name inside the quotes;
  // Placeholder: the name after the colon, in upper case.
  std::string name;
  bool is(const char* upper_word) const { return kind == TokenKind::Word && name == upper_word; }
  bool punct(char c) const { return kind == TokenKind::Punct && text.size() == 1 && text[0] == c; }
};

struct LexError {
  int code = 0;
  size_t offset = 0;
};

bool lex_sql(std::string_view sql, std::vector<Token>& tokens, LexError& err);

}  // namespace gxoci
