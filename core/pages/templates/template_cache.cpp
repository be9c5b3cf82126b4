/*
 * Looks up, replaces and drops shared templates under one mutex. A new cache is closed, so Open
 * must come before an Insert has any effect. Insert, Purge and Close move the references they drop
 * into locals that outlive the lock, so a template's destructor does not run under the mutex.
 */
#include "template_cache.h"

#include <new>

GXTemplateCache::GXTemplateCache() { mutex_init(&m_mutex); }

GXTemplateCache::~GXTemplateCache() {
  Purge();
  mutex_destroy(&m_mutex);
}

GXPtr<GXTemplate> GXTemplateCache::Find(const std::string& key) const {
  GXMutexGuard lock(m_mutex);
  auto found = m_entries.find(key);
  // The caller's reference is taken under the lock, before another thread can drop the entry.
  return found == m_entries.end() ? GXPtr<GXTemplate>() : GXPtr<GXTemplate>::Share(found->second.get());
}

bool GXTemplateCache::Insert(const std::string& key, GXTemplate* tmpl) {
  GXPtr<GXTemplate> replaced;  // released after the mutex is left
  try {
    GXMutexGuard lock(m_mutex);
    if (!m_open) return true;
    // Makes an empty slot for a new key; `replaced` then stays empty.
    GXPtr<GXTemplate>& slot = m_entries[key];
    replaced = std::move(slot);
    slot = GXPtr<GXTemplate>::Share(tmpl);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void GXTemplateCache::Purge() {
  std::unordered_map<std::string, GXPtr<GXTemplate>> dropped;
  {
    GXMutexGuard lock(m_mutex);
    dropped.swap(m_entries);
  }
}

void GXTemplateCache::Open() {
  GXMutexGuard lock(m_mutex);
  m_open = true;
}

void GXTemplateCache::Close() {
  std::unordered_map<std::string, GXPtr<GXTemplate>> dropped;  // released after the mutex is left
  // Declared after `dropped` and so destroyed before it; the other order would release the
  // templates under the mutex.
  GXMutexGuard lock(m_mutex);
  m_open = false;
  dropped.swap(m_entries);
}

size_t GXTemplateCache::Size() const {
  GXMutexGuard lock(m_mutex);
  return m_entries.size();
}

std::vector<std::string> GXTemplateCache::Keys() const {
  GXMutexGuard lock(m_mutex);
  std::vector<std::string> keys;
  keys.reserve(m_entries.size());
  for (const auto& [key, entry] : m_entries) keys.push_back(key);
  return keys;
}
