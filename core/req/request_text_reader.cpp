// The request text reader: the tokens of a request text into input values.
#include "request_text_reader.h"

#include <string>

#include "control_values.h"
#include "gx/request_tokens.h"

namespace {

// A value name as the list will store it: up to its first NUL, so that a
// name with a NUL inside is checked under the name it would be stored as.
std::string StoredName(std::string_view name) {
  return std::string(name.substr(0, name.find('\0')));
}

}  // namespace

void GXRequestTextReader::Read(std::string_view text) {
  GXRequestTokens tokens(text);
  GXRequestToken token;
  while (tokens.Next(&token)) {
    const std::string name = StoredName(token.name);
    if (name.empty()) continue;
    // Form fields and byte fields come from the client; the control values
    // are the system's to set.
    const bool fromClient = token.kind == 'F' || token.kind == 'B';
    if (fromClient && GXIsControlValueName(name)) continue;
    switch (token.kind) {
      case 'E':
      case 'F': StoreText(name, token.value); break;
      case 'V': StoreNumber(name, token.value); break;
      case 'B': StoreBytes(name, token.value); break;
    }
  }
}

void GXRequestTextReader::StoreText(const std::string& name, std::string_view value) {
  const std::string text(value.substr(0, value.find('\0')));
  uint16_t type = 0;
  GXVALUE present{};
  if (GXGetValList(m_input, name.c_str(), &type, &present) != GX_OK) {
    GXSetValListString(m_input, name.c_str(), text.c_str());
    return;
  }
  if ((type & GXVT_TYPEMASK) != GXVT_STR) return;  // a value of another type stays
  const char* old = present.pstrVal ? present.pstrVal : "";
  if (!m_keepDuplicates && text == old) return;
  const std::string joined = std::string(old) + ";" + text;
  GXSetValListString(m_input, name.c_str(), joined.c_str());
}

void GXRequestTextReader::StoreNumber(const std::string& name, std::string_view number) {
  GXVALUE value{};
  value.ulVal = static_cast<uint32_t>(GXRequestTokenNumber(number));
  GXSetValList(m_input, name.c_str(), GXVT_UI4, value);
}

void GXRequestTextReader::StoreBytes(const std::string& name, std::string_view bytes) {
  GXSetValListBLOB(m_input, name.c_str(), bytes.data(), bytes.size());
}
