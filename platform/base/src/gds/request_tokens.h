// Walks the tokens of a raw request text the way the request reader does:
// "[THDR]" and a kind letter, then
//   E, F  name=value, the value running to the next "[THDR]" or the end, its
//         last character dropped;
//   V     name=number, ended by a newline;
//   B     name=length=exactly length bytes (skipped whole, whatever they hold).
// Text before a header is skipped; an unknown kind or a malformed token ends
// the walk. Nothing past the text's size is ever read.
#pragma once

#include <string_view>

namespace gx::gds {

struct RequestToken {
  char kind = 0;
  std::string_view name;
  std::string_view value;
};

class RequestTokens {
 public:
  explicit RequestTokens(std::string_view text) : m_text(text) {}
  // The next token; false at the end or at a malformed token.
  bool Next(RequestToken* token);

 private:
  bool Text(size_t nameStart, RequestToken* token);
  bool Number(size_t nameStart, RequestToken* token);
  bool Bytes(size_t nameStart, RequestToken* token);

  std::string_view m_text;
  size_t m_cursor = 0;
  bool m_done = false;
};

}  // namespace gx::gds
