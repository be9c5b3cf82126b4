// GXHashTable and GXPLHashTable over the shared bucket store.
#include "gx/hash.h"

namespace {

// Keys of different kinds never compare as 0, so a number entry cannot match a text key even when
// both land in one bucket. The key is held by reference and must outlive the predicate.
auto SameKey(const GXHashKey& key) {
  return [&key](const GXHashEl* entry) { return entry->compareKeys(key) == 0; };
}

}  // namespace

GXHashTable::GXHashTable(unsigned long keyKind, unsigned long buckets, char flag)
    : m_keyKind(keyKind), m_ownsEntries(flag != 0), m_buckets(buckets) {}

GXHashTable::~GXHashTable() {
  // Entries are deleted here only if the constructor's flag was nonzero; otherwise they stay with
  // whoever inserted them.
  if (m_ownsEntries) m_buckets.forEach([](GXHashEl* entry) { delete entry; });
}

GXHashEl* GXHashTable::insert(GXHashEl* entry) {
  if (!entry) return nullptr;
  // The key borrows from the entry, so hash and comparison use the entry's stored copy, not the
  // key it was built from.
  const GXHashKey key = entry->getKey();
  return m_buckets.put(key.hash(), entry, SameKey(key));
}

GXHashEl* GXHashTable::lookup(const GXHashKey& key) const {
  if (key.isNull()) return nullptr;
  return m_buckets.find(key.hash(), SameKey(key));
}

GXHashEl* GXHashTable::remove(const GXHashKey& key) {
  if (key.isNull()) return nullptr;
  return m_buckets.take(key.hash(), SameKey(key));
}

void GXHashTable::resetPosition() { m_buckets.rewind(); }

GXHashEl* GXHashTable::getNextElement() { return m_buckets.next(); }

unsigned long GXHashTable::count() const { return m_buckets.size(); }

GXPLHashTable::GXPLHashTable(unsigned long keyKind, unsigned long buckets, char flag, char /*reserved*/)
    : GXHashTable(keyKind, buckets, flag) {}
