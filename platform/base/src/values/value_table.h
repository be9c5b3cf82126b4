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
NameKey MakeKey(const char* name);
size_t HashName(std::string_view name);

class ValueTable {
 public:
  struct Entry {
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
  HRESULT Assign(size_t i, const tagGXVAL& src, OwnedValue& old);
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

  size_t FindLinear(const NameKey& key) const;
  size_t FindIndexed(const NameKey& key) const;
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

}  // namespace gx::values

#pragma GCC visibility pop
