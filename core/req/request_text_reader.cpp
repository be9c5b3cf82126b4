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
    // Every token a client can write (form fields, byte fields, numbers)
    // is refused a control value's name; those are the system's to set.
    const bool fromClient = token.kind == 'F' || token.kind == 'B' || token.kind == 'V';
    if (fromClient && GXIsControlValueName(name)) continue;
    if (fromClient && m_fromConnector.count(name)) {
      ++m_dropped;
      continue;
    }
    if (token.kind == 'E') m_fromConnector.insert(name);
    switch (token.kind) {
      case 'E':
      case 'F': StoreText(name, token.value); break;
      case 'V': StoreNumber(name, token.value); break;
      case 'B': StoreBytes(name, token.value); break;
    }
  }
  Flush();
}

GXRequestTextReader::Joined& GXRequestTextReader::Pending(const std::string& name, bool* fresh) {
  auto [it, inserted] = m_pending.try_emplace(name);
  *fresh = false;
  if (!inserted) return it->second;
  uint16_t type = 0;
  GXVALUE present{};
  if (GXGetValList(m_input, name.c_str(), &type, &present) != GX_OK) {
    *fresh = true;
  } else if ((type & GXVT_TYPEMASK) != GXVT_STR) {
    it->second.stays = true;
  } else if (present.pstrVal) {
    it->second.text = present.pstrVal;
  }
  return it->second;
}

void GXRequestTextReader::StoreText(const std::string& name, std::string_view value) {
  const std::string_view text = value.substr(0, value.find('\0'));
  bool fresh = false;
  Joined& joined = Pending(name, &fresh);
  if (joined.stays) return;
  if (fresh) {
    joined.text.assign(text);
    return;
  }
  if (!m_keepDuplicates && text == joined.text) return;
  joined.text += ';';
  joined.text += text;
}

void GXRequestTextReader::Flush() {
  for (const auto& [name, joined] : m_pending)
    if (!joined.stays) GXSetValListString(m_input, name.c_str(), joined.text.c_str());
  m_pending.clear();
}

// A number or bytes replace whatever text was being joined under the name.
void GXRequestTextReader::StoreNumber(const std::string& name, std::string_view number) {
  m_pending.erase(name);
  GXVALUE value{};
  value.ulVal = static_cast<uint32_t>(GXRequestTokenNumber(number));
  GXSetValList(m_input, name.c_str(), GXVT_UI4, value);
}

void GXRequestTextReader::StoreBytes(const std::string& name, std::string_view bytes) {
  m_pending.erase(name);
  GXSetValListBLOB(m_input, name.c_str(), bytes.data(), bytes.size());
}
