/*
 * Appends tokens to one text and records beside it where each name and value lies. Text and
 * OwnText meet in WriteText, which turns to the counted B form when a value holds the token
 * header. The offsets are taken between appends, so the order of the appends must match the token
 * layout.
 */
#include "http/request_text_writer.h"

namespace gx::engine {

// One pass over the name (a short one, mostly): no '=', and no '[' that
// begins a token header.
bool RequestTextWriter::IsWritableName(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '=') return false;
    // The cheap test for '[' comes first, so the substring is compared only where a header could
    // begin.
    if (name[i] == '[' && name.substr(i, kTokenHeader.size()) == kTokenHeader) return false;
  }
  return true;
}

void RequestTextWriter::Token(char kind, size_t nameAt, size_t nameSize, size_t valueAt, size_t valueSize) {
  m_tokens.push_back({kind, static_cast<uint32_t>(nameAt), static_cast<uint32_t>(nameSize),
                      static_cast<uint32_t>(valueAt), static_cast<uint32_t>(valueSize)});
}

bool RequestTextWriter::Text(Kind kind, std::string_view name, std::string_view value) {
  if (!IsWritableName(name)) return false;
  WriteText(kind, name, value);
  return true;
}

void RequestTextWriter::OwnText(std::string_view name, std::string_view value) {
  WriteText(kEnvironment, name, value);
}

void RequestTextWriter::WriteText(Kind kind, std::string_view name, std::string_view value) {
  if (value.find(kTokenHeader) != std::string_view::npos) {
    // An environment value needs the marking E token ahead of its B token; a form value goes as a
    // B token alone.
    if (kind == kEnvironment)
      EnvironmentBytes(name, value);
    else
      Bytes(name, value);
    return;
  }
  m_text.append(kTokenHeader).push_back(static_cast<char>(kind));
  const size_t nameAt = m_text.size();
  m_text.append(name).push_back('=');
  const size_t valueAt = m_text.size();
  m_text.append(value).push_back('\n');
  Token(static_cast<char>(kind), nameAt, name.size(), valueAt, value.size());
}

bool RequestTextWriter::EnvironmentBytes(std::string_view name, std::string_view bytes) {
  // Checked before the first append, so a refused name leaves no half-written pair; Bytes then
  // accepts the same name.
  if (!IsWritableName(name)) return false;
  // A lone newline is a value no header, cookie or request line can hold.
  m_text.append(kTokenHeader).append("E");
  const size_t nameAt = m_text.size();
  m_text.append(name).append("=\n\n");
  // With an empty text and the name "AB", nameAt is 7 (after "[THDR]E") and the value lies at 7 +
  // 2 + 1 = 10, one byte long.
  Token('E', nameAt, name.size(), nameAt + name.size() + 1, 1);
  return Bytes(name, bytes);
}

bool RequestTextWriter::Bytes(std::string_view name, std::string_view bytes) {
  if (!IsWritableName(name)) return false;
  m_text.append(kTokenHeader).append("B");
  const size_t nameAt = m_text.size();
  m_text.append(name).append("=");
  // Name "n" with bytes "ab" gives "[THDR]Bn=2=ab"; the recorded value starts after the second
  // '='.
  m_text.append(std::to_string(bytes.size())).append("=");
  const size_t valueAt = m_text.size();
  m_text.append(bytes);
  Token('B', nameAt, name.size(), valueAt, bytes.size());
  return true;
}

}  // namespace gx::engine
