// Hash tables of the base library keyed by text, number or class id:
// GXHashKey (a key as passed to the table), GXHashEl (the entry base class),
// GXHashTable and its four-argument form GXPLHashTable.
//
// The tables take no lock: every user guards its table with its own mutex.
#pragma once

#include <cstddef>
#include <string>

#include "gx/hash_buckets.h"
#include "gx/types.h"

// Key kinds, the first argument of the table constructors.
enum : unsigned long {
  GX_HASHKEY_TEXT = 1,    // C string, compared case-sensitively
  GX_HASHKEY_NUMBER = 2,  // unsigned long: 32-bit numbers, and pointers as numbers
  GX_HASHKEY_GUID = 3,    // 16-byte id, compared byte for byte
};

// A key as callers hand it to lookup() and remove(), and as an entry reports
// it through getKey(). It only views the caller's text or id: it is meant to
// live no longer than one call. It converts implicitly from the three key
// forms, so `table.lookup("name")`, `table.lookup(42u)` and
// `table.lookup(classId)` all work (a bare literal 0 is ambiguous: write 0ul;
// a pointer used as a number key goes in as reinterpret_cast<uintptr_t>).
class GXHashKey {
 public:
  GXHashKey(const char* text) : m_kind(GX_HASHKEY_TEXT), m_text(text) {}
  GXHashKey(unsigned long number) : m_kind(GX_HASHKEY_NUMBER), m_number(number) {}
  GXHashKey(const GUID& guid) : m_kind(GX_HASHKEY_GUID), m_guid(&guid) {}

  unsigned long kind() const { return m_kind; }
  // The key in its own form; the other forms answer null or 0.
  const char* text() const { return m_kind == GX_HASHKEY_TEXT ? m_text : nullptr; }
  unsigned long number() const { return m_kind == GX_HASHKEY_NUMBER ? m_number : 0; }
  const GUID* guid() const { return m_kind == GX_HASHKEY_GUID ? m_guid : nullptr; }

  // A text key made from a null pointer names no entry.
  bool isNull() const { return m_kind == GX_HASHKEY_TEXT && m_text == nullptr; }
  std::size_t hash() const;
  // memcmp-style: 0 when both keys are of the same kind and equal.
  int compare(const GXHashKey& other) const;

 private:
  unsigned long m_kind;
  const char* m_text = nullptr;
  unsigned long m_number = 0;
  const GUID* m_guid = nullptr;
};

// Base class of every table entry. The entry keeps its own copy of its key, so
// the caller's text may be freed once the entry is made. The key never
// changes; derived entries add their data and may refine compareKeys.
class GXHashEl {
 public:
  // A null text key is kept as the empty text.
  explicit GXHashEl(const GXHashKey& key);
  virtual ~GXHashEl();

  GXHashEl(const GXHashEl&) = delete;
  GXHashEl& operator=(const GXHashEl&) = delete;

  // A view of the entry's own key, valid while the entry lives.
  GXHashKey getKey() const;

  // 0 when `key` names this entry. The table finds candidates by the hash of
  // the key, so an override may reject keys the base accepts but must never
  // accept a key whose kind or value differs.
  virtual int compareKeys(const GXHashKey& key) const;

 private:
  unsigned long m_kind;
  std::string m_text;
  unsigned long m_number = 0;
  GUID m_guid{};
};

// A table of GXHashEl entries. Entries are inserted by pointer and stay the
// caller's responsibility whenever the table hands them back (insert's
// displaced entry, remove's result). What happens to the entries still in
// the table when it is destroyed is chosen by the owning flag:
//   flag 1  the table owns its entries and deletes the remaining ones;
//   flag 0  it leaves them alone (entries that are reference counted or held
//           elsewhere); the owner empties the table first.
class GXHashTable {
 public:
  // keyKind: GX_HASHKEY_TEXT, _NUMBER or _GUID, the kind of key the users put
  // in (entries compare the kind first, so a key of another kind finds
  // nothing). buckets: 0 is taken as 1.
  GXHashTable(unsigned long keyKind, unsigned long buckets, char flag);
  virtual ~GXHashTable();

  GXHashTable(const GXHashTable&) = delete;
  GXHashTable& operator=(const GXHashTable&) = delete;

  // Stores the entry; returns the entry it displaced under the same key (the
  // caller destroys or releases it), or null. Inserting null does nothing;
  // re-inserting an entry that is already stored displaces nothing.
  GXHashEl* insert(GXHashEl* entry);
  GXHashEl* lookup(const GXHashKey& key) const;
  // Takes the entry out and returns it (the caller destroys it), or null.
  GXHashEl* remove(const GXHashKey& key);

  // Iteration in table order: resetPosition(), then getNextElement() until it
  // answers null. Entries may be removed during the walk; entries inserted
  // during it may or may not be visited.
  void resetPosition();
  GXHashEl* getNextElement();

  unsigned long count() const;
  unsigned long keyKind() const { return m_keyKind; }

 private:
  unsigned long m_keyKind;
  bool m_ownsEntries;
  gx::detail::HashBuckets<GXHashEl> m_buckets;
};

// The four-argument form of the table (keyKind, buckets, owning flag, and a
// fourth argument that is reserved: every caller passes 0 and it changes
// nothing). Otherwise exactly a GXHashTable.
class GXPLHashTable : public GXHashTable {
 public:
  GXPLHashTable(unsigned long keyKind, unsigned long buckets, char flag, char reserved);
};
