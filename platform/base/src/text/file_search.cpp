// GXFindFileAlongPath and GXSplitSearchPath.
#include "gx/file_search.h"

#include <climits>
#include <cstdlib>
#include <optional>

#include "gx/fileinfo.h"
#include "gx/ptr.h"

namespace {

// Fills out only on success. A file with size 0 or time 0 counts as absent, so an empty file does
// not end the search, and so does a path longer than either limit.
bool Exists(const std::string& candidate, const GXFileSearch& search, GXFoundFile* out) {
  if (candidate.size() > GX_SEARCH_CANDIDATE_MAX || candidate.size() > search.foundMax) return false;
  unsigned long size = 0, mtime = 0;
  if (!GXGetFileInfo(candidate.c_str(), &size, &mtime) || size == 0 || mtime == 0) return false;
  out->size = size;
  out->mtime = mtime;
  return true;
}

// Gives an empty string when the path cannot be resolved, which ResolvesBelow treats as a refusal.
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
  // The root already ends in the slash that the test below expects after the prefix, so it needs a
  // case of its own.
  if (dir == "/") return true;
  // The slash test keeps out siblings that share the prefix: for /a/b, the file /a/b/f passes,
  // while /a/bc/f has a 'c' where the slash must be.
  return file.size() > dir.size() && file.compare(0, dir.size(), dir) == 0 && file[dir.size()] == '/';
}

bool InDirectory(const std::string& candidate, const std::string& directory, const GXFileSearch& search,
                 GXFoundFile* out) {
  return Exists(candidate, search, out) && (!search.confined || ResolvesBelow(candidate, directory));
}

// Builds the locale directories to try, in order. Without an environment or a locale name the list
// is just ".".
std::vector<std::string> Locales(IGXNLSEnvironment* environment) {
  std::vector<std::string> list;
  char locale[GX_SEARCH_LOCALE_MAX + 1] = {};
  if (environment && environment->GetLocaleName(locale, sizeof locale) == GX_OK && *locale) {
    GXGetFallbackLocalesList(locale, list);
    // Unusable entries go before the list is cut, so they do not take places from usable ones. The
    // cut leaves one place for the "." added below.
    std::erase_if(list, [](const std::string& l) { return l.empty() || l.size() > GX_FALLBACK_LOCALE_MAX; });
    if (list.size() > GX_SEARCH_FALLBACKS_MAX - 1) list.resize(GX_SEARCH_FALLBACKS_MAX - 1);
  }
  // As a path part "." changes nothing, so d/./name is the file outside any locale directory,
  // tried last.
  list.push_back(".");
  return list;
}

std::optional<std::string> FindInLocale(const std::string& name, const std::string& locale,
                                        const GXFileSearch& search, GXFoundFile* out) {
  if (!search.confined) {
    // For locale "en", "x/f" becomes "en/x/f" and "/x/f" becomes "/en//x/f", which stays absolute.
    const std::string c = name.front() == '/' ? '/' + locale + '/' + name : locale + '/' + name;
    if (Exists(c, search, out)) return c;
  }
  // Set before the loop, so it tells that the directories were consulted, even if nothing is found
  // in them.
  out->usedDirectories = true;
  for (const std::string& d : search.directories)
    if (std::string c = d + '/' + locale + '/' + name; InDirectory(c, d, search, out)) return c;
  return std::nullopt;
}

// Here the directories come before the bare name, the reverse of FindInLocale. The bare name
// belongs to no directory, so a confined search never tries it.
std::optional<std::string> FindPlain(const std::string& name, const GXFileSearch& search, GXFoundFile* out) {
  out->usedDirectories = true;
  for (const std::string& d : search.directories)
    if (std::string c = d + '/' + name; InDirectory(c, d, search, out)) return c;
  if (!search.confined && Exists(name, search, out)) return name;
  return std::nullopt;
}

// Asks from the most specific source to the least: the table's charset for the locale, the table's
// default, then the environment's file default. The environment must not be null; the locale is
// empty when no file was found.
std::string FileCharset(IGXNLSEnvironment* environment, const std::optional<std::string>& locale) {
  char charset[GX_SEARCH_CHARSET_MAX + 1] = {};
  GXPtr<IGXNLSLocaleTable> table;
  if (environment->GetLocaleTable(table.put()) == GX_OK && table) {
    if (table->GetLocaleCharset(locale ? locale->c_str() : nullptr, charset, sizeof charset) == GX_OK && *charset)
      return charset;
    if (table->GetDefaultCharset(charset, sizeof charset) == GX_OK && *charset) return charset;
  }
  if (environment->GetDefaultFileCharset(charset, sizeof charset) == GX_OK) return charset;
  return {};
}

}  // namespace

std::vector<std::string> GXSplitSearchPath(const std::string& setting, bool keepEmpty) {
  std::vector<std::string> directories;
  size_t from = 0;
  // "a;;b" gives a and b, with an empty entry between them if keepEmpty is set. A trailing
  // semicolon adds no entry, but an empty setting with keepEmpty gives one empty entry, as the
  // body runs at least once.
  do {
    size_t to = setting.find(';', from);
    if (to == std::string::npos) to = setting.size();
    if (keepEmpty || to > from) directories.push_back(setting.substr(from, to - from));
    from = to + 1;
  } while (from < setting.size());
  return directories;
}

bool GXFindFileAlongPath(const std::string& name, const GXFileSearch& search, IGXNLSEnvironment* environment,
                         bool wantCharset, GXFoundFile* out) {
  if (name.empty()) return false;
  // This way out leaves the charset alone, even if wantCharset is set. With dotWithoutEnvironment
  // the search goes on below with "." as its one locale.
  if (!environment && !search.dotWithoutEnvironment) {
    std::optional<std::string> found = FindPlain(name, search, out);
    if (found) out->path = *found;
    return found.has_value();
  }
  std::optional<std::string> foundLocale;
  // Locales form the outer loop, so a preferred locale in the last directory beats a lesser one in
  // the first.
  for (const std::string& locale : Locales(environment)) {
    if (std::optional<std::string> found = FindInLocale(name, locale, search, out)) {
      out->path = *found;
      foundLocale = locale;
      break;
    }
  }
  // Done whether or not a file was found.
  if (wantCharset) {
    if (environment)
      out->charset = FileCharset(environment, foundLocale);
    else if (search.charsetWithoutEnvironment)
      out->charset = search.charsetWithoutEnvironment;
  }
  return foundLocale.has_value();
}
