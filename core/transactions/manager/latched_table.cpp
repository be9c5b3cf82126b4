// The latched hash table and the list of latched_table.h.
#include "latched_table.h"

#include <cstdlib>
#include <cstring>

// Provides the keys, the bucketed hash table and the singly linked list. Insertion, lookup and
// removal hash the key before they take a latch, pick the bucket with IndexOf and work on its
// doubly linked chain between Enter and Leave. The hash is kept in the element, and Find calls
// equals just where hashes agree, so a key must not change while its element is in a table.
// Insertion at the head makes a newer element hide an older one with an equal key.
BvHtKey::BvHtKey(int32_t value) : m_kind(kInteger), m_value(value) {}

BvHtKey::BvHtKey(const char* text, bool copy) : m_kind(kText), m_owned(copy && text) {
  if (m_owned) {
    const size_t n = std::strlen(text) + 1;
    char* own = static_cast<char*>(std::malloc(n));
    if (own) std::memcpy(own, text, n);
    m_text = own;
    // When the copy cannot be allocated the text stays null: the key then hashes like an empty
    // text but equals no key, itself included.
    m_owned = own != nullptr;
  } else {
    m_text = text;
  }
}

BvHtKey::BvHtKey(const void* bytes, int length, bool copy)
    : m_kind(kBytes), m_owned(copy && bytes && length > 0), m_length(length > 0 ? length : 0) {
  if (m_owned) {
    void* own = std::malloc(static_cast<size_t>(m_length));
    if (own) std::memcpy(own, bytes, static_cast<size_t>(m_length));
    m_bytes = own;
    m_owned = own != nullptr;
    if (!own) m_length = 0;
  } else {
    m_bytes = bytes;
  }
}

BvHtKey::~BvHtKey() {
  if (!m_owned) return;
  std::free(const_cast<char*>(m_text));
  std::free(const_cast<void*>(m_bytes));
}

int32_t BvHtKey::hashStr(const char* text) {
  // Unsigned arithmetic lets long texts wrap without undefined behaviour. The text "A" gives 5 *
  // 1000003 + 65 = 5000080; a null text gives the start value.
  uint32_t h = 1000003;
  if (text)
    for (const char* p = text; *p; ++p) h = 5 * h + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  return static_cast<int32_t>(h);
}

int32_t BvHtKey::hashPtr(const void* bytes, int length) {
  uint32_t h = 1000003;
  const signed char* p = static_cast<const signed char*>(bytes);
  for (int i = 0; p && i < length; ++i) h = 5 * h + static_cast<uint32_t>(static_cast<int32_t>(p[i]));
  return static_cast<int32_t>(h);
}

int32_t BvHtKey::hash() const {
  switch (m_kind) {
    case kInteger: return m_value;
    case kText: return hashStr(m_text);
    case kBytes: return hashPtr(m_bytes, m_length);
    default: return 0;
  }
}

bool BvHtKey::equals(const BvHtKey* other) const {
  if (!other || other->m_kind != m_kind) return false;
  switch (m_kind) {
    case kInteger: return m_value == other->m_value;
    case kText: return m_text && other->m_text && std::strcmp(m_text, other->m_text) == 0;
    case kBytes:
      return m_length == other->m_length &&
             (m_length == 0 || std::memcmp(m_bytes, other->m_bytes, static_cast<size_t>(m_length)) == 0);
    default: return false;
  }
}

BvHashTable::BvHashTable(int buckets) : m_buckets(static_cast<size_t>(buckets > 0 ? buckets : 1)) {}

BvHashTable::~BvHashTable() { BvHashTable::clear(3, nullptr); }

int BvHashTable::IndexOf(int32_t hash) const {
  const int n = bucketCount();
  // The hash modulo the count, made non-negative; for a power of two that
  // is the hash's low bits (two's complement), without a division.
  if ((n & (n - 1)) == 0) return static_cast<int>(static_cast<uint32_t>(hash) & static_cast<uint32_t>(n - 1));
  // The remainder takes the sign of the hash: -7 over 5 buckets is -2, which becomes index 3.
  int index = hash % n;
  return index < 0 ? index + n : index;
}

int BvHashTable::bucketOf(const BvHtKey* key) const { return IndexOf(key->hash()); }

void BvHashTable::Enter(BvHtBkt& b, int mode, BvLatch** latch) {
  if (mode & 1) b.latch.Lock();
  // Bit 1 locks and bit 2 unlocks. Mode 3 does both, so it leaves the caller's latch pointer
  // untouched, as Leave has released the latch by the time the call returns.
  if (mode == 1 && latch) *latch = &b.latch;
}

void BvHashTable::Leave(BvHtBkt& b, int mode) {
  if (mode & 2) b.latch.Unlock();
}

// Keys are compared only where the hashes agree: a key's equals is asked
// for elements whose keys could be equal to it.
BvHtElt* BvHashTable::Find(BvHtBkt& b, BvHtKey* key, int32_t hash) {
  for (BvHtElt* e = b.head; e; e = e->m_next)
    if (e->m_hash == hash && key->equals(e->getKey())) return e;
  return nullptr;
}

void BvHashTable::Unlink(BvHtBkt& b, BvHtElt* e) {
  if (e->m_prev)
    e->m_prev->m_next = e->m_next;
  else
    b.head = e->m_next;
  if (e->m_next)
    e->m_next->m_prev = e->m_prev;
  else
    b.tail = e->m_prev;
  e->m_next = e->m_prev = nullptr;
  e->m_bucket = nullptr;
  --b.count;
}

void BvHashTable::insertElt(BvHtElt* e, int mode, BvLatch** latch) {
  const int32_t hash = e->getKey()->hash();
  BvHtBkt& b = BucketOf(hash);
  Enter(b, mode, latch);
  e->m_prev = nullptr;
  e->m_next = b.head;
  if (b.head)
    b.head->m_prev = e;
  else
    b.tail = e;
  b.head = e;
  e->m_bucket = &b;
  // Kept for Find and written under the same latch as the links, from the hash that chose the
  // bucket.
  e->m_hash = hash;
  ++b.count;
  Leave(b, mode);
}

BvHtElt* BvHashTable::lookupElt(BvHtKey* key, int mode, BvLatch** latch) {
  const int32_t hash = key->hash();
  BvHtBkt& b = BucketOf(hash);
  Enter(b, mode, latch);
  BvHtElt* e = Find(b, key, hash);
  Leave(b, mode);
  return e;
}

BvHtElt* BvHashTable::removeElt(BvHtKey* key, int mode, BvLatch** latch) {
  const int32_t hash = key->hash();
  BvHtBkt& b = BucketOf(hash);
  Enter(b, mode, latch);
  BvHtElt* e = Find(b, key, hash);
  if (e) Unlink(b, e);
  Leave(b, mode);
  return e;
}

BvHtElt* BvHashTable::removeElt(BvHtElt* element, int mode, BvLatch** latch) {
  // The search goes by key, so among elements with equal keys the one inserted last is unlinked
  // and returned.
  return removeElt(element->getKey(), mode, latch);
}

int BvHashTable::applyOp(BvHashTableOp* op, int mode, BvLatch** latch) {
  for (BvHtBkt& b : m_buckets) {
    Enter(b, mode, latch);
    for (BvHtElt* e = b.head; e;) {
      BvHtElt* next = e->m_next;  // the operation may remove the element it is given
      // In modes 1 and 3 the operation runs with the bucket's latch held. The latch is not
      // recursive, so a call back into this bucket has to use mode 0.
      if (op->performOp(e) == 0) {
        Leave(b, mode);
        return 0;
      }
      e = next;
    }
    Leave(b, mode);
  }
  return 1;
}

void BvHashTable::clear(int mode, BvLatch** latch) {
  for (BvHtBkt& b : m_buckets) {
    Enter(b, mode, latch);
    while (BvHtElt* e = b.head) {
      // Unlinking first moves the head on, so the loop never reads a deleted element.
      Unlink(b, e);
      delete e;
    }
    Leave(b, mode);
  }
}

BvList::~BvList() {
  while (BvListElt* e = head) {
    head = e->next;
    delete e;
  }
}

BvListElt* BvList::locateElt(BvListElt* element) const {
  for (BvListElt* e = head; e; e = e->next)
    if (e == element) return e;
  return nullptr;
}

bool BvList::remove(BvListElt* element) {
  // Walks the links rather than the elements, so the head and a later element are unlinked by the
  // same assignment.
  for (BvListElt** at = &head; *at; at = &(*at)->next)
    if (*at == element) {
      *at = element->next;
      element->next = nullptr;
      return true;
    }
  return false;
}
