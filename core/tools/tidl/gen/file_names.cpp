#include "gen/file_names.h"

#include <cctype>
#include <string>

#include "driver/session.h"
#include "parse/oml_parser.h"

namespace tidl {

void CheckFileName(C_YaccToken& element, const GXString& name) {
  const std::string& text = name.str();
  bool plain = !text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_');
  for (char c : text) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!plain) element.LogMessage(nullptr, g_pMsgDB(), TIDL_MSG_BAD_FILE_NAME, TIDL_SEV_ERROR, 0, {name});
}

}  // namespace tidl
