// The expiry set of the nodes with a time-out: ordered by expiry, earliest
// first, and among equal expiries the entry placed last first. Each node
// keeps a handle to its entry, so placing, moving and removing one is
// O(log n) and a move allocates nothing. The owner guards it with its
// time-out mutex.
#pragma once

#include <cstdint>
#include <set>

#include "gx/ptr.h"

class GXDSyncNode;

struct GXDSyncTimeoutEntry;

struct GXDSyncExpiryKey {
  int64_t expiry;
  uint64_t order;  // placement number: higher is newer
  GXDSyncTimeoutEntry* entry;
  bool operator<(const GXDSyncExpiryKey& other) const {
    if (expiry != other.expiry) return expiry < other.expiry;
    return order > other.order;
  }
};

using GXDSyncExpirySet = std::set<GXDSyncExpiryKey>;

// A node's place in the set, with a counted reference to the node.
// What a move reads comes first.
struct GXDSyncTimeoutEntry {
  GXDSyncExpirySet::iterator position;
  int64_t expiry = 0;
  bool placed = false;
  GXPtr<GXDSyncNode> node;
};

class GXDSyncExpiry {
 public:
  GXDSyncExpiry() = default;
  GXDSyncExpiry(const GXDSyncExpiry&) = delete;  // keeps an iterator into its own set
  GXDSyncExpiry& operator=(const GXDSyncExpiry&) = delete;

  // Places an entry that is not in the set.
  void Place(GXDSyncTimeoutEntry* entry, int64_t expiry) {
    entry->expiry = expiry;
    entry->position = m_last = m_set.insert(Hint(expiry), {expiry, ++m_order, entry});
    entry->placed = true;
  }
  // Moves a placed entry to a new expiry, as the newest of that expiry.
  void Move(GXDSyncTimeoutEntry* entry, int64_t expiry) {
    Forget(entry->position);
    auto handle = m_set.extract(entry->position);
    handle.value().expiry = expiry;
    handle.value().order = ++m_order;
    entry->expiry = expiry;
    entry->position = m_last = m_set.insert(Hint(expiry), std::move(handle));
  }
  void Remove(GXDSyncTimeoutEntry* entry) {
    Forget(entry->position);
    m_set.erase(entry->position);
    entry->placed = false;
  }
  // The entry that expires first when it is due at `now`, taken out; null otherwise.
  GXDSyncTimeoutEntry* TakeDue(int64_t now) {
    if (m_set.empty() || m_set.begin()->expiry > now) return nullptr;
    GXDSyncTimeoutEntry* entry = m_set.begin()->entry;
    Forget(m_set.begin());
    m_set.erase(m_set.begin());
    entry->placed = false;
    return entry;
  }
  size_t Size() const { return m_set.size(); }
  const GXDSyncExpirySet& Entries() const { return m_set; }

 private:
  // Most placements are "now plus the node's time-out": the newest of an
  // expiry goes just before the one placed last when their expiries match,
  // and at the end when it is later than every expiry in the set. The set
  // is told so (an insert at the right hint costs O(1)); any other
  // placement searches from the root.
  GXDSyncExpirySet::const_iterator Hint(int64_t expiry) const {
    return m_last != m_set.end() && m_last->expiry == expiry ? GXDSyncExpirySet::const_iterator(m_last) : m_set.end();
  }
  void Forget(GXDSyncExpirySet::iterator position) {
    if (position == m_last) m_last = m_set.end();
  }

  GXDSyncExpirySet m_set;
  GXDSyncExpirySet::iterator m_last = m_set.end();  // the entry placed or moved last
  uint64_t m_order = 0;
};
