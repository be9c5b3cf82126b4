// The tokens of a raw request text. A token is "[THDR]" and a kind letter:
//
//   E, F  name=value   the value runs to the next "[THDR]" or the end of the
//                      text; its last character (the newline) is dropped
//   V     name=number  ended by a newline
//   B     name=length=bytes   exactly `length` bytes, which may hold anything
//
// Text before a header is skipped. A malformed token or an unknown kind ends
// the walk; nothing past the end of the text is ever read, and a B length
// that runs past the end is malformed.
#pragma once

#include <cstddef>
#include <string_view>

struct GXRequestToken {
  char kind = 0;
  std::string_view name;
  std::string_view value;  // E, F, V: the text; B: the bytes
};

class GXRequestTokens {
 public:
  explicit GXRequestTokens(std::string_view text) : m_text(text) {}
  // The next token; false at the end of the text or at a malformed token.
  bool Next(GXRequestToken* token);

 private:
  bool Text(size_t nameStart, GXRequestToken* token);
  bool Number(size_t nameStart, GXRequestToken* token);
  bool Bytes(size_t nameStart, GXRequestToken* token);

  std::string_view m_text;
  size_t m_cursor = 0;
  bool m_done = false;
};

// The decimal conversion of a V token or a B length, as atoi reads it
// (spaces, a sign, the leading digits), saturated at the 32-bit range
// instead of overflowing.
long GXRequestTokenNumber(std::string_view text);
