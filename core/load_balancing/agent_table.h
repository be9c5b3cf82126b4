// The component table: 401 buckets of component records keyed by class id,
// each bucket with a reader-writer lock of its own, so that choices for
// different components share no lock. A reader holds its bucket's lock
// (shared) for as long as it uses a record; reports, removals and reloads
// hold it exclusively.
#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "agent_record.h"

class GXLoadBAgentTable {
 private:
  struct Bucket {
    mutable std::shared_mutex mutex;
    std::vector<std::unique_ptr<GXLoadBAgentDB>> records;
  };
  static GXLoadBAgentDB* FindIn(const Bucket& b, const GUID& id) {
    for (const auto& r : b.records)
      if (std::memcmp(&r->classId, &id, sizeof id) == 0) return r.get();
    return nullptr;
  }

 public:
  static constexpr size_t kBuckets = 401;
  // More components than any installation has; reports naming further ones
  // are refused as if memory had run out.
  static constexpr size_t kMaxRecords = 65536;

  GXLoadBAgentTable() = default;
  ~GXLoadBAgentTable() { Clear(); }
  GXLoadBAgentTable(const GXLoadBAgentTable&) = delete;
  GXLoadBAgentTable& operator=(const GXLoadBAgentTable&) = delete;

  // Runs `use(record or null)` with the record's bucket held shared.
  template <class Use>
  auto Read(const GUID& id, Use use) const {
    const Bucket& b = m_buckets[BucketOf(id)];
    std::shared_lock<std::shared_mutex> hold(b.mutex);
    return use(FindIn(b, id));
  }

  // Runs `edit(Editor&)` with the record's bucket held exclusively.
  class Editor {
   public:
    GXLoadBAgentDB* Find() const { return FindIn(m_bucket, m_id); }
    // A new record; null when memory runs out.
    GXLoadBAgentDB* Create(RAVOVEVTYPE_ENUM kind);
    // Takes the record out, unhooks its entries from their servers and
    // destroys it.
    void Destroy();

   private:
    friend class GXLoadBAgentTable;
    Editor(GXLoadBAgentTable& table, Bucket& bucket, const GUID& id) : m_table(table), m_bucket(bucket), m_id(id) {}
    GXLoadBAgentTable& m_table;
    Bucket& m_bucket;
    const GUID& m_id;
  };
  template <class Fn>
  auto Write(const GUID& id, Fn edit) {
    Bucket& b = m_buckets[BucketOf(id)];
    std::unique_lock<std::shared_mutex> hold(b.mutex);
    Editor editor(*this, b, id);
    return edit(editor);
  }

  // Destroys every record (a reload of the component lists).
  void Clear();
  // Calls `visit(record)` for each record, one bucket held shared at a time.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (const Bucket& b : m_buckets) {
      std::shared_lock<std::shared_mutex> hold(b.mutex);
      for (const auto& r : b.records) visit(*r);
    }
  }
  size_t Count() const;

  static size_t BucketOf(const GUID& id) {
    uint64_t words[2];
    std::memcpy(words, &id, sizeof words);
    uint64_t h = words[0] * 0x9E3779B97F4A7C15ull ^ words[1];
    h ^= h >> 29;
    return static_cast<size_t>(h % kBuckets);
  }

 private:
  Bucket m_buckets[kBuckets];
  std::atomic<size_t> m_count{0};
};
