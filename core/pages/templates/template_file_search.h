// Finding a template file: along the search path, and per locale of the
// thread's language environment, the first candidate with a non-zero size
// and modification time wins (the base library's search, gx/file_search.h).
#pragma once

#include <string>
#include <vector>

#include "gx/file_search.h"
#include "gx/nls.h"

// Limits of the search: characters of the search-path setting, of a
// candidate path, of a locale name and of a character-set name; entries of
// the fallback list, "." included.
inline constexpr size_t GX_TMPL_SEARCHPATH_MAX = 499;
inline constexpr size_t GX_TMPL_CANDIDATE_MAX = GX_SEARCH_CANDIDATE_MAX;
inline constexpr size_t GX_TMPL_LOCALE_MAX = GX_SEARCH_LOCALE_MAX;
inline constexpr size_t GX_TMPL_FILE_CHARSET_MAX = GX_SEARCH_CHARSET_MAX;
inline constexpr size_t GX_TMPL_FALLBACKS_MAX = GX_SEARCH_FALLBACKS_MAX;

struct GXTemplateFile {
  std::string realPath;
  std::string charset;  // set only when asked for
  unsigned long size = 0, mtime = 0;  // as the search found the file
};

// The search path from its setting text (directories separated by ';';
// empty entries are skipped).
std::vector<std::string> GXSplitSearchPath(const std::string& setting);

// GetFileReal: true with the file found for `path`; with `wantCharset` the
// file's character set comes from the environment's locale table.
// The search's options: its directories, and whether only candidates below
// one of them count (names that come from template data; the caller has
// refused absolute and ".." names).
bool GXFindTemplateFile(const std::string& path, const GXFileSearch& search,
                        IGXNLSEnvironment* environment, bool wantCharset, GXTemplateFile* out);

// True for a name that stays below the directory it is joined to: not
// absolute, no ".." segment.
bool GXIsNameBelowPath(const std::string& name);
