// The module's parsed-template cache: key (the file's real path and the
// engine's character set, "%s;%s") to template. One mutex guards the table;
// reading, parsing and the freshness check run outside it.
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
  bool Insert(const std::string& key, GXTemplate* tmpl);
  // Drops every entry; templates stay alive while a caller holds them.
  void Purge();
  size_t Size() const;
  std::vector<std::string> Keys() const;

 private:
  mutable mutex_t m_mutex;
  std::unordered_map<std::string, GXPtr<GXTemplate>> m_entries;
};
