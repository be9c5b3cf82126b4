// The bucket store behind every hash table of the base library (GXHashTable,
// GXPLHashTable, GXHash2Table). It holds element pointers, never owns them,
// and knows keys only through the hash it is given and a caller's "same key"
// test, so each table supplies its own key kind.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace gx::detail {

template <class Element>
class HashBuckets {
 public:
  explicit HashBuckets(unsigned long buckets) : m_buckets(buckets ? buckets : 1) {}

  template <class SameKey>
  Element* find(std::size_t hash, SameKey same) const {
    for (const Slot& s : bucketOf(hash)) {
      if (s.hash == hash && same(s.element)) return s.element;
    }
    return nullptr;
  }

  // Stores `element`; an element already stored under the same key is
  // displaced and returned. Storing an element that is already in its place
  // displaces nothing, so the caller never destroys a live element.
  template <class SameKey>
  Element* put(std::size_t hash, Element* element, SameKey same) {
    std::vector<Slot>& bucket = bucketOf(hash);
    for (Slot& s : bucket) {
      if (s.hash == hash && same(s.element)) {
        return s.element == element ? nullptr : std::exchange(s.element, element);
      }
    }
    bucket.push_back(Slot{hash, element});
    ++m_count;
    return nullptr;
  }

  template <class SameKey>
  Element* take(std::size_t hash, SameKey same) {
    const std::size_t b = hash % m_buckets.size();
    std::vector<Slot>& bucket = m_buckets[b];
    for (std::size_t i = 0; i < bucket.size(); ++i) {
      if (bucket[i].hash == hash && same(bucket[i].element)) {
        Element* removed = bucket[i].element;
        bucket.erase(bucket.begin() + static_cast<std::ptrdiff_t>(i));
        --m_count;
        keepCursorAfterErase(b, i);
        return removed;
      }
    }
    return nullptr;
  }

  // Iteration: rewind(), then next() until it answers null. Removing elements
  // during a walk (the one just returned or any other) neither skips nor
  // repeats the remaining ones.
  void rewind() {
    m_cursorBucket = 0;
    m_cursorSlot = 0;
  }

  Element* next() {
    while (m_cursorBucket < m_buckets.size()) {
      const std::vector<Slot>& bucket = m_buckets[m_cursorBucket];
      if (m_cursorSlot < bucket.size()) return bucket[m_cursorSlot++].element;
      ++m_cursorBucket;
      m_cursorSlot = 0;
    }
    return nullptr;
  }

  unsigned long size() const { return static_cast<unsigned long>(m_count); }

  template <class Visit>
  void forEach(Visit visit) const {
    for (const std::vector<Slot>& bucket : m_buckets) {
      for (const Slot& s : bucket) visit(s.element);
    }
  }

 private:
  struct Slot {
    std::size_t hash;
    Element* element;
  };

  std::vector<Slot>& bucketOf(std::size_t hash) { return m_buckets[hash % m_buckets.size()]; }
  const std::vector<Slot>& bucketOf(std::size_t hash) const { return m_buckets[hash % m_buckets.size()]; }

  void keepCursorAfterErase(std::size_t bucket, std::size_t slot) {
    if (bucket == m_cursorBucket && slot < m_cursorSlot) --m_cursorSlot;
  }

  std::vector<std::vector<Slot>> m_buckets;
  std::size_t m_count = 0;
  std::size_t m_cursorBucket = 0;
  std::size_t m_cursorSlot = 0;
};

// FNV-1a over a byte string: cheap, and spreads short text keys well.
inline std::size_t HashBytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t h = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

}  // namespace gx::detail
