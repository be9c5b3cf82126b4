// Finding a file of the application (a template, a query file) by name: per
// locale of the thread's language environment (its fallback list, then "."),
// the name itself (relative to the working directory, or absolute) and the
// name below each directory of a search path, first match wins; a candidate
// counts when it has a size and a modification time. The file's character
// set comes from the environment's locale table.
//
// The template module and the query loader share this search; they differ
// only in the options below.
#pragma once

#include <string>
#include <vector>

#include "gx/nls.h"

// Limits: characters of a candidate path; entries of the fallback list, "."
// included; characters of a locale name asked of the environment.
inline constexpr size_t GX_SEARCH_CANDIDATE_MAX = 299;
inline constexpr size_t GX_SEARCH_FALLBACKS_MAX = 16;
inline constexpr size_t GX_SEARCH_LOCALE_MAX = 63;
inline constexpr size_t GX_SEARCH_CHARSET_MAX = 63;

struct GXFileSearch {
  std::vector<std::string> directories;  // the search path, in order
  // Only candidates below a search-path directory count, links resolved
  // (names that come from template data).
  bool confined = false;
  // Without an environment: true searches as the locale "." ("./name", then
  // each "D/./name"); false tries each "D/name", then the name itself.
  bool dotWithoutEnvironment = false;
  // The character set of every file when there is no environment (null:
  // none is reported).
  const char* charsetWithoutEnvironment = nullptr;
  // Longest path a found file may have (longer candidates are passed over).
  size_t foundMax = GX_SEARCH_CANDIDATE_MAX;
};

struct GXFoundFile {
  std::string path;
  std::string charset;        // set only when asked for (also when nothing was found)
  unsigned long size = 0, mtime = 0;
  bool usedDirectories = false;  // the search went on to the search path
};

// The directories of a search-path setting, separated by ';'. keepEmpty:
// an empty entry is a directory of its own ("" + "/" + name, from the root),
// an empty setting one empty directory, a trailing ';' nothing; otherwise
// empty entries are skipped.
std::vector<std::string> GXSplitSearchPath(const std::string& setting, bool keepEmpty);

bool GXFindFileAlongPath(const std::string& name, const GXFileSearch& search, IGXNLSEnvironment* environment,
                         bool wantCharset, GXFoundFile* out);
