// The child names of a node, in the order they were added. A parent may
// hold many thousands of children (one session node per client), so adding
// (with its duplicate check), removing and reaching a name by its ordinal
// are O(log n) rather than a walk of the list: removed names leave a hole
// that a count tree skips, and the holes are closed when they outnumber the
// names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class GXDSyncChildNames {
 public:
  // False when checkDuplicate finds the name already there (nothing added).
  bool Add(const std::string& name, bool checkDuplicate);
  // Removes the first equal name; an absent one changes nothing.
  void Remove(const std::string& name);
  size_t Count() const { return m_live; }
  // The name at that ordinal (below Count()).
  const std::string& At(size_t ordinal) const;
  // Every name in order, in one pass.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (size_t i = 0; i < m_slots.size(); ++i)
      if (m_present[i]) visit(m_slots[i]);
  }
  // The array's capacity as the list has always grown it: 8 at the first
  // name, doubled when an add finds one place left.
  uint32_t Capacity() const { return m_capacity; }
  void Clear();
  // Replaces every name with `names`, in their order, in one pass (a
  // received node's list); their index is built when first needed.
  void Assign(std::vector<std::string>&& names);

 private:
  void Mark(size_t slot, int delta);
  size_t Prefix(size_t slots) const;
  void Compact();
  void EnsureIndex();

  std::vector<std::string> m_slots;   // every name added, holes where removed
  std::vector<uint8_t> m_present;
  std::vector<uint32_t> m_tree;       // Fenwick tree of m_present (1-based)
  std::unordered_multimap<std::string, size_t> m_index;  // name -> its slots
  bool m_indexStale = false;  // m_index misses the names of an Assign
  size_t m_live = 0;
  uint32_t m_capacity = 0;
};
