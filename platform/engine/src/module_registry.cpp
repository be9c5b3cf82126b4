/*
 * Parses the registry text line by line into rows of class id and library file, which Find
 * searches in order. Load reads the whole file and leaves the rest to Parse. Its true means only
 * that the file was opened; lines left out show in problems alone.
 */
#include "module_registry.h"

#include <fstream>
#include <sstream>

#include "gx/text.h"
#include "gx/value.h"

namespace gx::engine {
namespace {

// '\r' is included so that lines ending in CRLF read the same.
std::string_view Trim(std::string_view s) { return gx::text::Trim(s, " \t\r"); }

}  // namespace

ModuleRegistry ModuleRegistry::Parse(std::string_view text, std::vector<std::string>* problems) {
  ModuleRegistry registry;
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    // Counted before the skip below, so blank and comment lines keep the reported numbers in step
    // with the file.
    ++lineNumber;
    if (line.empty() || line.front() == '#') continue;

    size_t gap = line.find_first_of(" \t");
    std::string_view id = line.substr(0, gap);
    // Only the first gap separates, so a file name may itself contain blanks.
    std::string_view file = gap == std::string_view::npos ? std::string_view() : Trim(line.substr(gap));
    GUID classId{};
    // id is a view into the text with no terminator after it, hence the explicit length.
    if (GXStringToGUID(id.data(), id.size(), &classId) != GX_OK) {
      problems->push_back("line " + std::to_string(lineNumber) + ": '" + std::string(id) +
                          "' is not a class id");
      continue;
    }
    if (file.empty()) {
      problems->push_back("line " + std::to_string(lineNumber) + ": no library file");
      continue;
    }
    if (!registry.Find(classId)) registry.m_rows.emplace_back(classId, std::string(file));
  }
  return registry;
}

bool ModuleRegistry::Load(const std::string& path, ModuleRegistry* out,
                          std::vector<std::string>* problems) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    problems->push_back("cannot be read");
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  *out = Parse(text.str(), problems);
  return true;
}

// The result points into the registry's own row, so it must not outlive the registry.
const std::string* ModuleRegistry::Find(const GUID& classId) const {
  for (const auto& [id, file] : m_rows)
    if (id == classId) return &file;
  return nullptr;
}

}  // namespace gx::engine
