// Hash table keyed by arbitrary byte strings (zero bytes included):
// GXHash2El, the entry base class, and GXHash2Table. The result cache keys
// its results this way, by the bytes of the matched input values.
//
// The table takes no lock: its user guards it.
#pragma once

#include <string>

#include "gx/hash_buckets.h"

class GXHash2El {
 public:
  // An entry with the empty key.
  GXHash2El();
  // The entry keeps its own copy of the `length` bytes at `key`.
  GXHash2El(const void* key, unsigned long length);
  virtual ~GXHash2El();

  GXHash2El(const GXHash2El&) = delete;
  GXHash2El& operator=(const GXHash2El&) = delete;

  // The key bytes (valid while the entry lives and its key is unchanged);
  // `length`, when not null, receives their number.
  virtual const unsigned char* GetKey(unsigned long* length) const;
  // Replaces the key with a copy of the given bytes. Only for an entry that
  // is in no table: a stored entry keeps the place of the key it had.
  virtual void SetKey(const void* key, unsigned long length);

 private:
  std::string m_key;
};

// A table of GXHash2El entries with the ownership rules of GXHashTable:
// displaced and removed entries go back to the caller; with flag 1 the table
// deletes the entries it still holds when it is destroyed, with flag 0 it
// leaves them alone.
class GXHash2Table {
 public:
  // buckets: 0 is taken as 1.
  explicit GXHash2Table(unsigned long buckets, char flag = 0);
  virtual ~GXHash2Table();

  GXHash2Table(const GXHash2Table&) = delete;
  GXHash2Table& operator=(const GXHash2Table&) = delete;

  // Returns the entry displaced under the same key bytes, or null.
  GXHash2El* insert(GXHash2El* entry);
  // A null `key` with a nonzero length names no entry.
  GXHash2El* lookup(const void* key, unsigned long length) const;
  GXHash2El* remove(const void* key, unsigned long length);

  void resetPosition();
  GXHash2El* getNextElement();
  unsigned long count() const;

 private:
  bool m_ownsEntries;
  gx::detail::HashBuckets<GXHash2El> m_buckets;
};
