/*
 * Adds, removes and counts component records in the hashed buckets; a record leaves its bucket
 * first, is then unhooked from the servers' entry lists and only then deleted.
 */
#include "agent_table.h"

#include <new>

// Does not look for a record with the same id: the caller has to ask Find first.
GXLoadBAgentDB* GXLoadBAgentTable::Editor::Create(RAVOVEVTYPE_ENUM kind) try {
  if (m_table.m_count.load() >= kMaxRecords) return nullptr;
  m_bucket.records.reserve(m_bucket.records.size() + 1);
  m_bucket.records.push_back(std::make_unique<GXLoadBAgentDB>(m_id, kind));
  ++m_table.m_count;
  return m_bucket.records.back().get();
} catch (const std::bad_alloc&) {
  return nullptr;
}

void GXLoadBAgentTable::Editor::Destroy() {
  auto& records = m_bucket.records;
  for (auto at = records.begin(); at != records.end(); ++at) {
    if (std::memcmp(&(*at)->classId, &m_id, sizeof m_id) != 0) continue;
    std::unique_ptr<GXLoadBAgentDB> record = std::move(*at);
    records.erase(at);
    --m_table.m_count;
    record->DetachEntries();
    return;
  }
}

void GXLoadBAgentTable::Clear() {
  for (Bucket& b : m_buckets) {
    std::vector<std::unique_ptr<GXLoadBAgentDB>> gone;
    {
      std::unique_lock<std::shared_mutex> hold(b.mutex);
      gone.swap(b.records);
      m_count -= gone.size();
    }
    // Read and Write can no longer find these records, so the bucket need not stay locked while
    // the servers' locks are taken.
    for (auto& r : gone) r->DetachEntries();
  }
}

size_t GXLoadBAgentTable::Count() const {
  size_t n = 0;
  for (const Bucket& b : m_buckets) {
    std::shared_lock<std::shared_mutex> hold(b.mutex);
    n += b.records.size();
  }
  return n;
}
