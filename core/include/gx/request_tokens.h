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
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gx/object.h"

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

// A token's place in its text, as the writer of the text knows it.
struct GXRequestTokenAt {
  char kind = 0;
  uint32_t nameAt = 0, nameSize = 0;
  uint32_t valueAt = 0, valueSize = 0;
};

// A face of the buffer a request text is handed over in (PrepRequest), for
// a text whose writer knows its tokens: the request reader takes them from
// here instead of walking the text. They are exactly the tokens
// GXRequestTokens walks in the buffer's bytes.
struct IGXRequestTokenList : IGXObject {
  // The tokens in order, views into the buffer's bytes; *count of them.
  // Valid while the buffer lives and is not given new bytes (Alloc, which
  // leaves it without tokens: this then answers null and 0).
  virtual const GXRequestToken* GetTokens(size_t* count) = 0;

 protected:
  ~IGXRequestTokenList() = default;
};

struct IGXBuffer;
// A buffer (IGXBuffer, IGXRequestTokenList) holding `text` and the tokens
// at `tokens`, which its writer made (each inside the text); null when out
// of memory or a token lies outside the text.
IGXBuffer* GXCreateRequestTextBuffer(std::string text, const std::vector<GXRequestTokenAt>& tokens);
