// The module's parsed-template cache: key (the file's real path and the
// engine's character set, "%s;%s") to template. One mutex guards the table;
// reading, parsing and the freshness check run outside it. The cache takes
// entries only while open (the module's first Init to its last Uninit):
// every template holds the module, so one cached after the last Uninit
// would keep the module alive for good.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "gx/ptr.h"
#include "gx/sync.h"
#include "gx_template.h"

class GXTemplateCache {
 public:
  GXTemplateCache();
  ~GXTemplateCache();
  GXTemplateCache(const GXTemplateCache&) = delete;
  GXTemplateCache& operator=(const GXTemplateCache&) = delete;

  // The cached template with a reference for the caller, or empty.
  GXPtr<GXTemplate> Find(const std::string& key) const;
  // Puts the template under the key, replacing (and releasing) any entry
  // there. False when memory runs out (the cache is then unchanged).
  // Nothing is put while the cache is closed (true: the caller keeps the
  // only reference).
  bool Insert(const std::string& key, GXTemplate* tmpl);
  // Drops every entry; templates stay alive while a caller holds them.
  void Purge();
  // Open takes entries from now on; Close drops every entry and takes none
  // until the next Open.
  void Open();
  void Close();
  size_t Size() const;
  std::vector<std::string> Keys() const;

 private:
  mutable mutex_t m_mutex;
  std::unordered_map<std::string, GXPtr<GXTemplate>> m_entries;
  bool m_open = false;
};
