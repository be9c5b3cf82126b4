// What the template search found for a name, kept for a moment so that a
// page run many times a second does not walk every candidate of every
// locale each run (a handful of stat calls for files that are not there).
//
// A run that finds its name here looks only at the file found: the file
// changed (size or time) is read again by the cache as before, and a file
// gone sends the run back to the whole search. A file put at an earlier
// candidate (a new localized copy, a copy in a directory earlier on the
// search path) is found by the first whole search after kRecheckMs. Names
// from template data (confined searches) are never kept here: their links
// are resolved on every run.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "gx/file_search.h"
#include "gx/sync.h"
#include "template_file_search.h"

class GXTemplateSearchMemo {
 public:
  static constexpr int64_t kRecheckMs = 1000;
  // Names kept at most; past that the memo starts again empty.
  static constexpr size_t kMostNames = 1024;

  GXTemplateSearchMemo();
  ~GXTemplateSearchMemo();
  GXTemplateSearchMemo(const GXTemplateSearchMemo&) = delete;
  GXTemplateSearchMemo& operator=(const GXTemplateSearchMemo&) = delete;

  // The search key of a name under a search and the thread's environment
  // (its locale and character set) and whether the file's character set is
  // asked for.
  static std::string Key(const std::string& name, IGXNLSEnvironment* environment, bool wantCharset);
  // The file found for the key by a search of `search` less than kRecheckMs
  // before `now`, its size and time as the file has them now; false when
  // there is none or the file is gone.
  bool Find(const std::string& key, const GXFileSearch* search, std::chrono::steady_clock::time_point now,
            GXTemplateFile* out) const;
  // Keeps what a whole search found at `now`.
  void Keep(const std::string& key, const GXFileSearch* search, std::chrono::steady_clock::time_point now,
            const GXTemplateFile& file);
  void Clear();

 private:
  struct Found {
    const GXFileSearch* search;  // compared only: new settings give a new search
    std::chrono::steady_clock::time_point searched;
    GXTemplateFile file;
  };
  mutable mutex_t m_mutex;
  std::unordered_map<std::string, Found> m_found;
};
