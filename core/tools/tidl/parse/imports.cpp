// Imports: rewriting import lines into includes framed by marker lines, and
// the stack of imported files the scanner is inside.
#include <algorithm>

#include "parse/line_text.h"
#include "parse/tparser.h"
#include "scan/keywords.h"

namespace tidl {
namespace {

constexpr std::string_view kImportMark = "import";
constexpr std::string_view kImportBeginMark = "ImportBegin ";
constexpr std::string_view kImportEndMark = "ImportEnd ";

// From the first double quote up to and including the next one (or the end).
std::string QuotedName(std::string_view text) {
  auto open = text.find('"');
  if (open == std::string_view::npos) return {};
  auto close = text.find('"', open + 1);
  return std::string(text.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1));
}

// The quoted file name of a line directive as written, escapes kept.
std::string QuotedDirectiveName(std::string_view rest) {
  auto open = rest.find('"');
  if (open == std::string_view::npos) return {};
  for (size_t i = open + 1; i < rest.size() && rest[i] != '\n'; ++i) {
    if (rest[i] == '\\') {
      ++i;
    } else if (rest[i] == '"') {
      return std::string(rest.substr(open, i - open + 1));
    }
  }
  return {};
}

std::string Unquoted(const std::string& quoted) {
  std::string s = quoted;
  if (!s.empty() && s.front() == '"') s.erase(0, 1);
  if (!s.empty() && s.back() == '"') s.pop_back();
  return s;
}

}  // namespace

bool TParser::IsImportLine(std::string_view line) {
  // The word itself: a line that starts with a longer name (the
  // decoration import_file("x.idl") on a line of its own) is no import.
  std::string_view rest = SkipBlanks(line);
  if (!rest.starts_with(kImportMark)) return false;
  rest.remove_prefix(kImportMark.size());
  if (!rest.empty() && rest[0] != '"' && rest[0] != ' ' && rest[0] != '\t') return false;
  return line.find('"') != std::string_view::npos;
}

bool TParser::IsImportLine(std::string_view line, std::string& name, int& kind) {
  std::string_view rest = SkipBlanks(line);
  if (rest.starts_with(kImportBeginMark)) {
    kind = 1;
    rest.remove_prefix(kImportBeginMark.size());
  } else if (rest.starts_with(kImportEndMark)) {
    kind = 0;
    rest.remove_prefix(kImportEndMark.size());
  } else {
    return false;
  }
  auto quote = rest.find('"');
  auto close = quote == std::string_view::npos ? quote : rest.find('"', quote + 1);
  name = std::string(rest.substr(0, close == std::string_view::npos ? rest.find('\n') : close + 1));
  return true;
}

bool TParser::IsUniqueImportFile(std::string_view rest) const {
  std::string name = QuotedName(rest);
  return std::find(m_importedFiles.begin(), m_importedFiles.end(), name) == m_importedFiles.end();
}

std::string TParser::Import2Include(std::string_view line) {
  std::string_view rest = SkipBlanks(line);
  rest.remove_prefix(std::min(rest.size(), kImportMark.size()));
  rest = SkipBlanks(rest);
  std::string tail(rest);
  if (!tail.ends_with('\n')) tail += '\n';
  if (rest.find("wtypes.idl") != std::string_view::npos || !IsUniqueImportFile(rest)) return "// " + tail;
  m_importedFiles.push_back(QuotedName(rest));
  // The statement's semicolon and what follows the name are no part of an
  // include (the preprocessor would warn about them).
  std::string name = QuotedName(rest) + "\n";
  return std::string(kImportBeginMark) + name + "#include " + name + std::string(kImportEndMark) + name;
}

bool TParser::MoreImportFiles(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    if (IsImportLine(text.substr(at, end - at))) return true;
    at = end;
  }
  return false;
}

std::string TParser::ExpandImportStatement(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The line and file the preprocessor will take the next line for, followed
  // through its line directives, so that a line directive after each expanded
  // import puts the lines after it back at their own numbers.
  unsigned long nextLine = 1;
  std::string file;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view line = text.substr(at, end - at);
    at = end;
    if (auto directive = ParseLineDirective(line)) {
      nextLine = directive->number;
      file = QuotedDirectiveName(directive->rest);
      out += line;
      continue;
    }
    unsigned long thisLine = nextLine++;
    if (!IsImportLine(line)) {
      out += line;
      continue;
    }
    std::string replacement = Import2Include(line);
    if (replacement.starts_with("// ") || file.empty()) {
      out += replacement;
      continue;
    }
    // The include stands at the import's own line (a missing file is
    // reported there), and the lines after the end mark at theirs.
    size_t include = replacement.find('\n') + 1;
    out += replacement.substr(0, include) + "# " + std::to_string(thisLine) + " " + file + "\n" +
           replacement.substr(include) + "# " + std::to_string(thisLine + 1) + " " + file + "\n";
  }
  return out;
}

const GXString* TParser::GetImportFileName() const {
  return m_importStack.empty() ? nullptr : &m_importStack.back().plain;
}

void TParser::SetImportFileName(const std::string& quotedName) {
  m_importStack.push_back({quotedName, GXString(Unquoted(quotedName))});
}

bool TParser::RemoveFromImportFileList(const std::string& quotedName) {
  // The innermost equal entry: a file imported inside itself ends inner first.
  auto it = std::find_if(m_importStack.rbegin(), m_importStack.rend(),
                         [&](const ImportEntry& e) { return e.quoted == quotedName; });
  if (it == m_importStack.rend()) return false;
  m_importStack.erase(std::next(it).base());
  return true;
}

int TParser::LookUpKeyWord() {
  const Keyword* keyword = FindKeyword(m_token.text);
  m_token.scalarIndex = keyword ? keyword->scalarIndex : -1;
  return keyword ? keyword->token : _IDENT;
}

}  // namespace tidl
