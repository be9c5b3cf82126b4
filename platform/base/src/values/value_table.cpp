// Storage and lookup of a value list's named values.
#include "value_table.h"

#include <algorithm>
#include <cstring>

namespace gx::values {
namespace {

constexpr size_t kFirstCapacity = 16;  // most request lists hold a few dozen values at most

uint64_t Mix(uint64_t h) {
  h ^= h >> 32;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 29;
  return h;
}

uint64_t Load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

uint32_t Load32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

bool IsText(const tagGXVAL& v) { return TypeOf(v) == GXVT_STR || TypeOf(v) == GXVT_STR2; }

size_t OwnedTextCapacity(const tagGXVAL& v) {
  return IsText(v) && v.pstrVal && !(v.vt & GXVT_BYREF) ? std::strlen(v.pstrVal) + 1 : 0;
}

}  // namespace

// Names are short, mostly under 16 bytes: such a name is read as two
// (possibly overlapping) words and mixed once; longer ones eight bytes at a time.
size_t HashName(std::string_view name) {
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

NameKey MakeKey(const char* name) {
  std::string_view view(name);
  return {view, HashName(view)};
}

size_t ValueTable::FindLinear(const NameKey& key) const {
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (Matches(m_entries[i], key)) return i;
  }
  return npos;
}

size_t ValueTable::FindIndexed(const NameKey& key) const {
  size_t mask = m_slots.size() - 1;
  for (size_t i = key.hash & mask;; i = (i + 1) & mask) {
    uint32_t slot = m_slots[i];
    if (slot == 0) return npos;
    if (Matches(m_entries[slot - 1], key)) return slot - 1;
  }
}

// At most half the slots are used, so probes stay short and always end.
size_t ValueTable::SlotCountFor(size_t entries) {
  if (entries <= kLinearLimit) return 0;
  size_t count = 64;
  while (count < 2 * entries) count <<= 1;
  return count;
}

void ValueTable::RebuildIndex(size_t slotCount) {
  if (slotCount == m_slots.size()) {
    std::fill(m_slots.begin(), m_slots.end(), 0u);
  } else {
    std::vector<uint32_t> fresh(slotCount, 0u);
    m_slots.swap(fresh);
  }
  if (m_slots.empty()) return;
  for (size_t i = 0; i < m_entries.size(); ++i) IndexInsert(i);
}

void ValueTable::IndexInsert(size_t position) {
  size_t mask = m_slots.size() - 1;
  size_t i = m_entries[position].hash & mask;
  while (m_slots[i] != 0) i = (i + 1) & mask;
  m_slots[i] = static_cast<uint32_t>(position + 1);
}

void ValueTable::Reserve(size_t n) {
  size_t total = m_entries.size() + n;
  if (total > m_entries.capacity()) {
    m_entries.reserve(std::max({total, 2 * m_entries.capacity(), kFirstCapacity}));
  }
  size_t slots = SlotCountFor(total);
  if (slots > m_slots.size()) RebuildIndex(slots);
}

HRESULT ValueTable::Assign(size_t i, const tagGXVAL& src, OwnedValue& old) {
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

// Kept out of Assign so that the in-place cases stay cheap.
__attribute__((noinline)) HRESULT ValueTable::AssignCopy(size_t i, const tagGXVAL& src, OwnedValue& old) {
  OwnedValue copy;
  if (HRESULT r = CopyValue(src, copy.get())) return r;
  Swap(i, copy);
  old.swap(copy);
  return GX_OK;
}

void ValueTable::Append(Entry&& entry) {
  entry.textCapacity = OwnedTextCapacity(entry.value.get());
  m_entries.push_back(std::move(entry));  // capacity reserved: no reallocation, no throw
  if (!m_slots.empty()) IndexInsert(m_entries.size() - 1);
}

void ValueTable::Insert(const NameKey& key, OwnedValue&& value) {
  Reserve(1);
  // The name is copied before value is moved: a failed copy leaves value alone.
  Append(Entry{std::string(key.name), key.hash, std::move(value), 0});
}

void ValueTable::Swap(size_t i, OwnedValue& value) {
  m_entries[i].value.swap(value);
  m_entries[i].textCapacity = OwnedTextCapacity(m_entries[i].value.get());
}

void ValueTable::Exchange(std::string&& name, size_t hash, OwnedValue& value) {
  size_t i = Find(NameKey{name, hash});
  if (i != npos) {
    Swap(i, value);
    return;
  }
  Reserve(1);  // within what Reserve(n) made room for: allocates nothing
  Append(Entry{std::move(name), hash, std::move(value), 0});
}

void ValueTable::ExchangeReserved(std::string&& name, size_t hash, OwnedValue& value, size_t textCapacity) {
  size_t i = Find(NameKey{name, hash});
  if (i != npos) {
    Swap(i, value);
    return;
  }
  m_entries.push_back(Entry{std::move(name), hash, std::move(value), textCapacity});  // within capacity
  if (!m_slots.empty()) IndexInsert(m_entries.size() - 1);
}

void ValueTable::MergeFrom(ValueTable& other) {
  Reserve(other.size());
  for (Entry& e : other.m_entries) Exchange(std::move(e.name), e.hash, e.value);
}

bool ValueTable::Remove(const NameKey& key, OwnedValue& removed, size_t& index) {
  size_t i = Find(key);
  if (i == npos) return false;
  removed = std::move(m_entries[i].value);
  m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
  index = i;
  // Positions behind the removed one moved down: rebuild in the same slots
  // (no allocation), or drop the index once the list is short again.
  if (m_entries.size() <= kLinearLimit) {
    m_slots.clear();
  } else if (!m_slots.empty()) {
    RebuildIndex(m_slots.size());
  }
  return true;
}

void ValueTable::Clear() {
  m_slots.clear();
  m_entries.clear();
}

}  // namespace gx::values
