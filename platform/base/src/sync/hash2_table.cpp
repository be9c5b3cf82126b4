// GXHash2Table over the shared bucket store, keyed by exact key bytes.
#include <cstring>

#include "gx/hash2.h"

namespace {

struct KeyBytes {
  const void* data;
  unsigned long length;
};

// The lambda keeps a reference to key, so the KeyBytes must stay alive as long as the predicate is
// in use. Lengths are compared first, and two empty keys match without memcmp, which must not be
// handed a null pointer.
auto SameKey(const KeyBytes& key) {
  return [&key](const GXHash2El* entry) {
    unsigned long length = 0;
    const unsigned char* bytes = entry->GetKey(&length);
    return length == key.length && (length == 0 || std::memcmp(bytes, key.data, length) == 0);
  };
}

std::size_t HashOf(const KeyBytes& key) { return gx::detail::HashBytes(key.data, key.length); }

// Borrows the entry's own key bytes without copying them; a SetKey on the entry can leave the
// result dangling.
KeyBytes KeyOf(const GXHash2El* entry) {
  KeyBytes key{};
  key.data = entry->GetKey(&key.length);
  return key;
}

}  // namespace

GXHash2Table::GXHash2Table(unsigned long buckets, char flag) : m_ownsEntries(flag != 0), m_buckets(buckets) {}

GXHash2Table::~GXHash2Table() {
  // With a zero flag the entries belong to the caller and outlive the table.
  if (m_ownsEntries) m_buckets.forEach([](GXHash2El* entry) { delete entry; });
}

GXHash2El* GXHash2Table::insert(GXHash2El* entry) {
  if (!entry) return nullptr;
  const KeyBytes key = KeyOf(entry);
  return m_buckets.put(HashOf(key), entry, SameKey(key));
}

GXHash2El* GXHash2Table::lookup(const void* key, unsigned long length) const {
  // A null key with length 0 passes as the empty key; a null key with a length would be read
  // through, so it finds nothing.
  if (!key && length) return nullptr;
  const KeyBytes k{key, length};
  return m_buckets.find(HashOf(k), SameKey(k));
}

GXHash2El* GXHash2Table::remove(const void* key, unsigned long length) {
  if (!key && length) return nullptr;
  const KeyBytes k{key, length};
  return m_buckets.take(HashOf(k), SameKey(k));
}

void GXHash2Table::resetPosition() { m_buckets.rewind(); }

GXHash2El* GXHash2Table::getNextElement() { return m_buckets.next(); }

unsigned long GXHash2Table::count() const { return m_buckets.size(); }
