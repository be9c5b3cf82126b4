#include "gen/file_names.h"

#include <cctype>
#include <string>

#include "diag/semantic_report.h"
#include "driver/session.h"
#include "parse/oml_parser.h"

namespace tidl {

void CheckFileName(C_YaccToken& element, const GXString& name) {
  const std::string& text = name.str();
  bool plain = !text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_');
  for (char c : text) plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
  if (!plain) ReportSemantic(element, TIDL_MSG_BAD_FILE_NAME, TIDL_SEV_ERROR, {name});
}

std::string PackagePath(C_YaccToken& element, const GXString& package) {
  const std::string& text = package.str();
  if (text.empty()) return {};
  std::string path;
  for (size_t from = 0;;) {
    size_t dot = text.find('.', from);
    GXString component(text.substr(from, dot == std::string::npos ? std::string::npos : dot - from));
    CheckFileName(element, component);
    path += component.str();
    if (dot == std::string::npos) return path;
    path += '/';
    from = dot + 1;
  }
}

std::string BeforeLast(const std::string& path, char separator, const char* prefix) {
  size_t at = path.rfind(separator);
  if (at == std::string::npos) return prefix + path;
  return path.substr(0, at + 1) + prefix + path.substr(at + 1);
}

}  // namespace tidl
