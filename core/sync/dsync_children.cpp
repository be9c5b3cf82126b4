/*
 * Keeps names in numbered slots that stay put on removal, a tree of counts that turns an ordinal
 * into a slot, and an index from name to slots. Add and Remove change all three together; after
 * Assign the index waits for EnsureIndex. Compact renumbers the slots, so no slot number or
 * reference from At may be kept across a change.
 */
#include "dsync_children.h"

bool GXDSyncChildNames::Add(const std::string& name, bool checkDuplicate) {
  if (checkDuplicate) EnsureIndex();
  if (checkDuplicate && m_index.count(name)) return false;
  // The 8th name finds 7 live and makes it 16, the 16th makes it 32.
  if (m_capacity == 0) m_capacity = 8;
  else if (m_live == m_capacity - 1) m_capacity *= 2;
  const size_t slot = m_slots.size();
  m_slots.push_back(name);
  m_present.push_back(0);
  // The new node of the tree covers (slot + 1 - lowbit, slot + 1].
  const size_t i = slot + 1;
  const size_t low = i & (~i + 1);
  // The new slot itself is not counted yet, Mark adds it below. For i = 6, low is 2 and the node
  // starts as Prefix(5) - Prefix(4), the count of the fifth slot alone.
  m_tree.push_back(static_cast<uint32_t>(Prefix(slot) - Prefix(i - low)));
  // A stale index may miss this name: EnsureIndex later collects it from the slots.
  if (!m_indexStale) m_index.emplace(name, slot);
  Mark(slot, 1);
  ++m_live;
  return true;
}

void GXDSyncChildNames::Remove(const std::string& name) {
  EnsureIndex();
  auto [first, last] = m_index.equal_range(name);
  if (first == last) return;
  // Equal names come out of the index in no useful order; the lowest slot is the one added first.
  auto earliest = first;
  for (auto it = first; it != last; ++it)
    if (it->second < earliest->second) earliest = it;
  const size_t slot = earliest->second;
  m_index.erase(earliest);
  m_slots[slot].clear();
  m_slots[slot].shrink_to_fit();
  Mark(slot, -1);
  --m_live;
  if (m_slots.size() > 64 && m_live < m_slots.size() / 2) Compact();
}

const std::string& GXDSyncChildNames::At(size_t ordinal) const {
  // The slot at which the count of present names reaches ordinal + 1.
  size_t position = 0;
  size_t remaining = ordinal + 1;
  size_t step = 1;
  while (step * 2 <= m_tree.size()) step *= 2;
  // Jumps over each block that holds too few names. With three slots and the second removed the
  // tree is 1, 1, 1: At(1) skips two slots, has 1 remaining and stops at slot 2. An ordinal of
  // Count() or more would run past the slots.
  for (; step > 0; step /= 2)
    if (position + step <= m_tree.size() && m_tree[position + step - 1] < remaining) {
      position += step;
      remaining -= m_tree[position - 1];
    }
  return m_slots[position];
}

void GXDSyncChildNames::Clear() {
  m_slots.clear();
  m_present.clear();
  m_tree.clear();
  m_index.clear();
  m_live = 0;
  m_capacity = 0;
  m_indexStale = false;
}

void GXDSyncChildNames::Assign(std::vector<std::string>&& names) {
  Clear();
  m_slots = std::move(names);
  m_present.assign(m_slots.size(), 1);
  // Every slot present: each tree node adds itself, then passes its sum to
  // the node that covers it.
  m_tree.assign(m_slots.size(), 0);
  // Four names give 1, 2, 1, 4.
  for (size_t i = 1; i <= m_tree.size(); ++i) {
    m_tree[i - 1] += 1;
    const size_t up = i + (i & (~i + 1));
    if (up <= m_tree.size()) m_tree[up - 1] += m_tree[i - 1];
  }
  // Replays the growth of single adds, so Capacity() is the same either way.
  for (size_t n = 0; n < m_slots.size(); ++n) {
    if (m_capacity == 0) m_capacity = 8;
    else if (m_live == m_capacity - 1) m_capacity *= 2;
    ++m_live;
  }
  m_indexStale = !m_slots.empty();
}

void GXDSyncChildNames::EnsureIndex() {
  if (!m_indexStale) return;
  m_index.clear();
  for (size_t i = 0; i < m_slots.size(); ++i)
    if (m_present[i]) m_index.emplace(m_slots[i], i);
  m_indexStale = false;
}

void GXDSyncChildNames::Mark(size_t slot, int delta) {
  m_present[slot] = delta > 0 ? 1 : 0;
  for (size_t i = slot + 1; i <= m_tree.size(); i += i & (~i + 1))
    m_tree[i - 1] = static_cast<uint32_t>(static_cast<int64_t>(m_tree[i - 1]) + delta);
}

size_t GXDSyncChildNames::Prefix(size_t slots) const {
  size_t sum = 0;
  for (size_t i = slots; i > 0; i -= i & (~i + 1)) sum += m_tree[i - 1];
  return sum;
}

void GXDSyncChildNames::Compact() {
  std::vector<std::string> names;
  names.reserve(m_live);
  for (size_t i = 0; i < m_slots.size(); ++i)
    if (m_present[i]) names.push_back(std::move(m_slots[i]));
  // Removals never lower the capacity; the adds below would count it up afresh from 8.
  const uint32_t capacity = m_capacity;
  Clear();
  for (const std::string& n : names) Add(n, false);
  m_capacity = capacity;
}
