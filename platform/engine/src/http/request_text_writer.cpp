#include "http/request_text_writer.h"

namespace gx::engine {

bool RequestTextWriter::IsWritableName(std::string_view name) {
  return !name.empty() && name.find('=') == std::string_view::npos &&
         name.find(kTokenHeader) == std::string_view::npos;
}

bool RequestTextWriter::Text(Kind kind, std::string_view name, std::string_view value) {
  if (!IsWritableName(name)) return false;
  if (value.find(kTokenHeader) != std::string_view::npos)
    return kind == kEnvironment ? EnvironmentBytes(name, value) : Bytes(name, value);
  m_text.append(kTokenHeader).push_back(static_cast<char>(kind));
  m_text.append(name).append("=").append(value).append("\n");
  return true;
}

bool RequestTextWriter::EnvironmentBytes(std::string_view name, std::string_view bytes) {
  if (!IsWritableName(name)) return false;
  // A lone newline is a value no header, cookie or request line can hold.
  m_text.append(kTokenHeader).append("E").append(name).append("=\n\n");
  return Bytes(name, bytes);
}

bool RequestTextWriter::Bytes(std::string_view name, std::string_view bytes) {
  if (!IsWritableName(name)) return false;
  m_text.append(kTokenHeader).append("B").append(name).append("=");
  m_text.append(std::to_string(bytes.size())).append("=").append(bytes);
  return true;
}

}  // namespace gx::engine
