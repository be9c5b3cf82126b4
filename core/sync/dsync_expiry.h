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
struct GXDSyncTimeoutEntry {
  GXPtr<GXDSyncNode> node;
  int64_t expiry = 0;
  GXDSyncExpirySet::iterator position;
  bool placed = false;
};

class GXDSyncExpiry {
 public:
  // Places an entry that is not in the set.
  void Place(GXDSyncTimeoutEntry* entry, int64_t expiry) {
    entry->expiry = expiry;
    entry->position = m_set.insert({expiry, ++m_order, entry}).first;
    entry->placed = true;
  }
  // Moves a placed entry to a new expiry, as the newest of that expiry.
  void Move(GXDSyncTimeoutEntry* entry, int64_t expiry) {
    auto handle = m_set.extract(entry->position);
    handle.value().expiry = expiry;
    handle.value().order = ++m_order;
    entry->expiry = expiry;
    entry->position = m_set.insert(std::move(handle)).position;
  }
  void Remove(GXDSyncTimeoutEntry* entry) {
    m_set.erase(entry->position);
    entry->placed = false;
  }
  // The entry that expires first when it is due at `now`, taken out; null otherwise.
  GXDSyncTimeoutEntry* TakeDue(int64_t now) {
    if (m_set.empty() || m_set.begin()->expiry > now) return nullptr;
    GXDSyncTimeoutEntry* entry = m_set.begin()->entry;
    m_set.erase(m_set.begin());
    entry->placed = false;
    return entry;
  }
  size_t Size() const { return m_set.size(); }
  const GXDSyncExpirySet& Entries() const { return m_set; }

 private:
  GXDSyncExpirySet m_set;
  uint64_t m_order = 0;
};
