// Storage and lookup of a value list's named values.
#include "value_table.h"

#include <algorithm>
#include <cstring>

namespace gx::values {
namespace {

constexpr size_t kFirstCapacity = 16;  // most request lists hold a few dozen values at most

size_t OwnedTextCapacity(const tagGXVAL& v) {
  return IsText(v) && v.pstrVal && !(v.vt & GXVT_BYREF) ? std::strlen(v.pstrVal) + 1 : 0;
}

}  // namespace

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
  // Made in place (within capacity): the name and value move once.
  m_entries.emplace_back(std::move(name), hash, std::move(value), textCapacity);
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
