// The template search is the base library's file search (gx/file_search.h)
// with the template module's options: empty path entries are skipped, and
// without a language environment the directories come before the name.
#include "template_file_search.h"

#include "gx/file_search.h"

std::vector<std::string> GXSplitSearchPath(const std::string& setting) { return GXSplitSearchPath(setting, false); }

bool GXFindTemplateFile(const std::string& path, const GXFileSearch& search,
                        IGXNLSEnvironment* environment, bool wantCharset, GXTemplateFile* out) {
  GXFoundFile found;
  const bool isFound = GXFindFileAlongPath(path, search, environment, wantCharset, &found);
  if (isFound) {
    out->realPath = std::move(found.path);
    out->size = found.size;
    out->mtime = found.mtime;
  }
  if (wantCharset && environment) out->charset = found.charset;
  return isFound;
}

bool GXIsNameBelowPath(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  size_t from = 0;
  while (from <= name.size()) {
    size_t to = name.find_first_of("/\\", from);
    if (to == std::string::npos) to = name.size();
    if (name.compare(from, to - from, "..") == 0) return false;
    from = to + 1;
  }
  return true;
}
