/*
 * Turns a template path into the file to load and, when asked, finds that file's character set.
 * Without an environment the search directories come before the path itself; with one, each
 * fallback locale is tried in all places before the next, so an earlier locale wins over an
 * earlier directory. A confined search skips the bare path and accepts only files that resolve
 * below their search directory. The helpers at the end work on text alone, without touching the
 * disk.
 */
#include "template_file_search.h"

#include <climits>
#include <cstdlib>
#include <optional>

#include "gx/fileinfo.h"
#include "gx/ptr.h"

namespace {

bool Exists(const std::string& candidate) {
  if (candidate.size() > GX_TMPL_CANDIDATE_MAX) return false;  // too long: not a candidate
  unsigned long size = 0, time = 0;
  // An empty file counts as absent, so the search goes on to the next place.
  return GXGetFileInfo(candidate.c_str(), &size, &time) && size != 0 && time != 0;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

// A confined candidate must resolve, links followed, to a file below the
// real directory it was found in: a link inside the path that points out
// of it is not a candidate.
bool ResolvesBelow(const std::string& candidate, const std::string& directory) {
  const std::string dir = RealPath(directory), file = RealPath(candidate);
  if (dir.empty() || file.empty()) return false;
  // The root already ends in the separator that the test below expects after the directory.
  if (dir == "/") return true;
  // The separator test keeps "/srv/tmplx/a" from passing as below "/srv/tmpl".
  return file.size() > dir.size() && file.compare(0, dir.size(), dir) == 0 && file[dir.size()] == '/';
}

bool IsCandidate(const std::string& candidate, const std::string& directory, const GXTemplateSearch& search) {
  return Exists(candidate) && (!search.confined || ResolvesBelow(candidate, directory));
}

std::optional<std::string> FindPlain(const std::string& path, const GXTemplateSearch& search) {
  for (const std::string& d : search.directories)
    if (std::string c = d + '/' + path; IsCandidate(c, d, search)) return c;
  if (!search.confined && Exists(path)) return path;
  return std::nullopt;
}

std::vector<std::string> FallbackLocales(IGXNLSEnvironment* environment) {
  std::vector<std::string> list;
  char locale[GX_TMPL_LOCALE_MAX + 1] = {};
  if (environment->GetLocaleName(locale, sizeof locale) == GX_OK && *locale) {
    GXGetFallbackLocalesList(locale, list);
    // Leaves one place for the "." added last, which searches without a locale directory. The cut
    // precedes the filter, so names dropped there still use up places.
    if (list.size() > GX_TMPL_FALLBACKS_MAX - 1) list.resize(GX_TMPL_FALLBACKS_MAX - 1);
    std::erase_if(list, [](const std::string& l) { return l.empty() || l.size() > GX_FALLBACK_LOCALE_MAX; });
  }
  list.push_back(".");
  return list;
}

std::optional<std::string> FindInLocale(const std::string& path, const std::string& locale,
                                        const GXTemplateSearch& search) {
  if (!search.confined) {
    // Needs a path that is not empty, which GXFindTemplateFile ensures. With locale "en", "/a/b"
    // becomes "/en//a/b"; with "." it becomes "/.//a/b", the same file as the plain path.
    const std::string c = path.front() == '/' ? '/' + locale + '/' + path : locale + '/' + path;
    if (Exists(c)) return c;
  }
  for (const std::string& d : search.directories)
    if (std::string c = d + '/' + locale + '/' + path; IsCandidate(c, d, search)) return c;
  return std::nullopt;
}

std::string FileCharset(IGXNLSEnvironment* environment, const std::optional<std::string>& locale) {
  char charset[GX_TMPL_FILE_CHARSET_MAX + 1] = {};
  GXPtr<IGXNLSLocaleTable> table;
  if (environment->GetLocaleTable(table.put()) == GX_OK && table) {
    // The locale's own character set wins, then the table's default, then the environment's; an
    // empty answer from the table counts as none.
    if (table->GetLocaleCharset(locale ? locale->c_str() : nullptr, charset, sizeof charset) == GX_OK && *charset)
      return charset;
    if (table->GetDefaultCharset(charset, sizeof charset) == GX_OK && *charset) return charset;
  }
  if (environment->GetDefaultFileCharset(charset, sizeof charset) == GX_OK) return charset;
  return {};
}

}  // namespace

std::vector<std::string> GXSplitSearchPath(const std::string& setting) {
  std::vector<std::string> directories;
  size_t from = 0;
  while (from <= setting.size()) {
    size_t to = setting.find(';', from);
    if (to == std::string::npos) to = setting.size();
    // Empty pieces are skipped: "a;;b;" gives "a" and "b".
    if (to > from) directories.push_back(setting.substr(from, to - from));
    from = to + 1;
  }
  return directories;
}

bool GXFindTemplateFile(const std::string& path, const GXTemplateSearch& search,
                        IGXNLSEnvironment* environment, bool wantCharset, GXTemplateFile* out) {
  if (path.empty()) return false;
  if (!environment) {
    std::optional<std::string> found = FindPlain(path, search);
    if (found) out->realPath = *found;
    return found.has_value();
  }
  std::optional<std::string> foundLocale;
  for (const std::string& locale : FallbackLocales(environment)) {
    if (std::optional<std::string> found = FindInLocale(path, locale, search)) {
      out->realPath = *found;
      foundLocale = locale;
      break;
    }
  }
  // Runs before a miss is reported, so the character set is filled in even when no file was found.
  if (wantCharset) out->charset = FileCharset(environment, foundLocale);
  if (!foundLocale) return false;
  // An environment that names no file character set leaves the file unconverted.
  return true;
}

bool GXIsNameBelowPath(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  size_t from = 0;
  while (from <= name.size()) {
    size_t to = name.find_first_of("/\\", from);
    if (to == std::string::npos) to = name.size();
    // Only a whole component is refused: "a/../b" fails, "a..b" passes.
    if (name.compare(from, to - from, "..") == 0) return false;
    from = to + 1;
  }
  return true;
}
