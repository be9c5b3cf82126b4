// Writes a raw request text token by token (the token forms are in
// gx/request_tokens.h), so that no byte a client sent can begin a token of
// its own: an E or F value runs up to the next "[THDR]", so a value holding
// one would end there and the rest would be read as a token the client
// wrote. Such a value is written as a B token instead, whose bytes are
// counted and never searched.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gx/request_tokens.h"

namespace gx::engine {

inline constexpr std::string_view kTokenHeader = "[THDR]";

class RequestTextWriter {
 public:
  enum Kind : char { kEnvironment = 'E', kForm = 'F' };

  // An E or F token "name=value\n" (the reader drops the newline), or a B
  // token when the value holds "[THDR]". False, and nothing written, when
  // the name cannot be written.
  bool Text(Kind kind, std::string_view name, std::string_view value);
  // An E token under one of the connector's own names (a constant that
  // IsWritableName accepts), written without checking it again.
  void OwnText(std::string_view name, std::string_view value);
  // A B token "name=<length>=<bytes>".
  bool Bytes(std::string_view name, std::string_view bytes);
  // The connector's own bytes under a name of its environment: an E token
  // of the name whose value is a lone newline (which no header, cookie or
  // request line can hold), then the B token, which the reader takes as the
  // connector's because of that E token right before it (a client's B token
  // under such a name is dropped).
  bool EnvironmentBytes(std::string_view name, std::string_view bytes);

  // Not empty, no '=' (where the reader ends a name) and no "[THDR]".
  static bool IsWritableName(std::string_view name);

  void Reserve(size_t bytes, size_t tokens) {
    m_text.reserve(bytes);
    m_tokens.reserve(tokens);
  }
  const std::string& Result() const { return m_text; }
  std::string Take() { return std::move(m_text); }
  // Where each token written lies in the text: the tokens GXRequestTokens
  // walks in it, so the reader need not walk it.
  std::vector<GXRequestTokenAt> TakeTokens() { return std::move(m_tokens); }

 private:
  void WriteText(Kind kind, std::string_view name, std::string_view value);
  void Token(char kind, size_t nameAt, size_t nameSize, size_t valueAt, size_t valueSize);

  std::string m_text;
  std::vector<GXRequestTokenAt> m_tokens;
};

}  // namespace gx::engine
