// The storage of a value list: named values in insertion order, found by a
// linear scan of stored name hashes while the list is short and through an
// open-addressing index of positions once it grows. Not synchronised: the
// owning list holds its lock around every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "owned_value.h"

// Internal to libgxbase: hidden, so calls between its files bind directly.
#pragma GCC visibility push(hidden)

namespace gx::values {

// A name with its hash, computed before the list's lock is taken.
struct NameKey {
  std::string_view name;
  size_t hash;
};
inline NameKey MakeKey(const char* name);
inline size_t HashName(std::string_view name);

class ValueTable {
 public:
  struct Entry {
    // A constructor of its own, so emplace_back builds an entry in place with
    // every compiler (not all take parenthesised aggregate initialisation).
    Entry(std::string&& n, size_t h, OwnedValue&& v, size_t capacity)
        : name(std::move(n)), hash(h), value(std::move(v)), textCapacity(capacity) {}
    std::string name;
    size_t hash;
    OwnedValue value;
    // Bytes allocated for the value's owned text (0 when it owns none), so a
    // replacing text that fits is copied in place, as std::string assignment does.
    size_t textCapacity;
  };
  static constexpr size_t npos = static_cast<size_t>(-1);

  size_t size() const { return m_entries.size(); }
  const Entry& at(size_t i) const { return m_entries[i]; }
  size_t Find(const NameKey& key) const { return m_slots.empty() ? FindLinear(key) : FindIndexed(key); }

  // Makes room for n more names, so that the next n Exchange calls cannot
  // fail. Throws std::bad_alloc.
  void Reserve(size_t n);
  // Replaces the value at position i with a copy of src; the value it
  // replaced, if it must be freed, goes to old. On failure nothing changes.
  // Inline: a number over a number and a text that fits the old one's room
  // are the common cases of a request's values, and cost no call.
  inline HRESULT Assign(size_t i, const tagGXVAL& src, OwnedValue& old);
  // Exchanges the value at position i with value.
  void Swap(size_t i, OwnedValue& value);
  // Adds a name that Find did not find, last. Throws std::bad_alloc, and then
  // changes nothing and leaves value as it was.
  void Insert(const NameKey& key, OwnedValue&& value);
  // Stores the value under the name (a known name keeps its position, a new
  // one goes last) and hands back in value what it replaced, or an empty
  // value. Cannot fail after Reserve.
  void Exchange(std::string&& name, size_t hash, OwnedValue& value);
  // Exchange within the room Reserve made, for a value whose owned text's
  // capacity the caller knows (it just made the copy).
  void ExchangeReserved(std::string&& name, size_t hash, OwnedValue& value, size_t textCapacity);
  // Moves every value of other into this table as Exchange does; the values
  // they replace are left in other. Throws std::bad_alloc before any change.
  void MergeFrom(ValueTable& other);
  void swap(ValueTable& other) noexcept {
    m_entries.swap(other.m_entries);
    m_slots.swap(other.m_slots);
  }
  // Removes the named value into removed; its former position goes to index.
  bool Remove(const NameKey& key, OwnedValue& removed, size_t& index);
  void Clear();

 private:
  static constexpr size_t kLinearLimit = 8;  // longest list searched without the index

  inline size_t FindLinear(const NameKey& key) const;
  inline size_t FindIndexed(const NameKey& key) const;
  static bool Matches(const Entry& e, const NameKey& key) {
    return e.hash == key.hash && SameName(e.name, key.name);
  }
  // Equal hashes nearly always mean equal names, so the common short name is
  // compared as two words rather than through memcmp.
  static bool SameName(const std::string& a, std::string_view b) {
    size_t n = a.size();
    if (n != b.size()) return false;
    if (n < 8 || n > 16) return std::memcmp(a.data(), b.data(), n) == 0;
    uint64_t a1, a2, b1, b2;
    std::memcpy(&a1, a.data(), 8);
    std::memcpy(&b1, b.data(), 8);
    std::memcpy(&a2, a.data() + n - 8, 8);
    std::memcpy(&b2, b.data() + n - 8, 8);
    return a1 == b1 && a2 == b2;
  }
  HRESULT AssignCopy(size_t i, const tagGXVAL& src, OwnedValue& old);
  static size_t SlotCountFor(size_t entries);
  void RebuildIndex(size_t slotCount);
  void IndexInsert(size_t position);
  void Append(Entry&& entry);  // after Reserve

  std::vector<Entry> m_entries;
  std::vector<uint32_t> m_slots;  // position + 1 of an entry, 0 for a free slot; empty while short
};

// Lookups and the in-place assignments run under the list's lock on every
// get and set; they are defined here so that the list inlines them.

namespace hashing {

inline uint64_t Mix(uint64_t h) {
  h ^= h >> 32;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 29;
  return h;
}

inline uint64_t Load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline uint32_t Load32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace hashing

inline bool IsText(const tagGXVAL& v) { return TypeOf(v) == GXVT_STR || TypeOf(v) == GXVT_STR2; }

// Names are short, mostly under 16 bytes: such a name is read as two
// (possibly overlapping) words and mixed once; longer ones eight bytes at a time.
inline size_t HashName(std::string_view name) {
  using namespace hashing;
  const char* p = name.data();
  size_t n = name.size();
  uint64_t h = 0x9E3779B97F4A7C15ull * (n + 1);
  if (n > 16) {
    for (; n > 8; n -= 8, p += 8) h = (h ^ Load64(p)) * 0xC4CEB9FE1A85EC53ull;
    // The last (overlapping) word covers the remaining one to eight bytes.
    return Mix(h ^ Load64(p + n - 8));
  }
  uint64_t a, b;
  if (n >= 8) {
    a = Load64(p);
    b = Load64(p + n - 8);
  } else if (n >= 4) {
    a = Load32(p);
    b = Load32(p + n - 4);
  } else {
    a = n ? (uint64_t{static_cast<uint8_t>(p[0])} << 16 | uint64_t{static_cast<uint8_t>(p[n / 2])} << 8 |
             static_cast<uint8_t>(p[n - 1]))
          : 0;
    b = 0;
  }
  return Mix((h ^ a) * 0xC4CEB9FE1A85EC53ull ^ (b + 0x2545F4914F6CDD1Dull) * 0x9FB21C651E98DF25ull);
}

inline NameKey MakeKey(const char* name) {
  std::string_view view(name);
  return {view, HashName(view)};
}

inline size_t ValueTable::FindLinear(const NameKey& key) const {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (Matches(m_entries[i], key)) return i;
  }
  return npos;
}

inline size_t ValueTable::FindIndexed(const NameKey& key) const {
  size_t mask = m_slots.size() - 1;
  for (size_t i = key.hash & mask;; i = (i + 1) & mask) {
    uint32_t slot = m_slots[i];
    if (slot == 0) return npos;
    if (Matches(m_entries[slot - 1], key)) return slot - 1;
  }
}

inline HRESULT ValueTable::Assign(size_t i, const tagGXVAL& src, OwnedValue& old) {
  Entry& e = m_entries[i];
  if (!HasPointee(e.value.get()) && !HasPointee(src) && IsKnownType(src.vt)) {
    // A number over a number: nothing to copy, nothing to free.
    e.value.get() = src;
    e.value.get().vt = static_cast<uint16_t>(src.vt & ~GXVT_BYREF);
    return GX_OK;
  }
  if (IsText(src) && src.pstrVal && e.textCapacity) {
    size_t n = std::strlen(src.pstrVal) + 1;
    if (n <= e.textCapacity) {
      tagGXVAL& v = e.value.get();
      std::memmove(v.pstrVal, src.pstrVal, n);  // src may be this very text
      v.vt = static_cast<uint16_t>(src.vt & ~GXVT_BYREF);
      v.wReserved1 = src.wReserved1;
      v.wReserved2 = src.wReserved2;
      v.wReserved3 = src.wReserved3;
      return GX_OK;
    }
  }
  return AssignCopy(i, src, old);
}

}  // namespace gx::values

#pragma GCC visibility pop
