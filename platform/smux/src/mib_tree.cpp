/*
 * Keeps registrations and object nodes in two deques, which own them, and a vector of node
 * pointers sorted by OID, on which the lookups run a binary search. A group goes through Check
 * before Add, which does not repeat those tests. Add places new nodes in the sorted vector, and
 * Find, FirstFrom and After start from the position UpperBound gives.
 */
#include "mib_tree.h"

#include <algorithm>

namespace gxsmux {

std::string MibTree::Check(const mgmt_group& group) {
  if (group.base.size() < 2) return "a base OID of fewer than two sub-identifiers";
  if (group.index_count < 0 || group.index_count > MGMT_MAX_INDEX) return "more than 16 index objects";
  // The shortest instance identifier is the base, the object's sub-identifier and one
  // sub-identifier per index object, or the single 0 of a scalar. With 16 index objects and the
  // limit of 128, a base may have up to 111: 111 + 1 + 16 = 128.
  if (group.base.size() + 1 + static_cast<size_t>(group.index_count ? group.index_count : 1) > kMaxOidIds)
    return "instance identifiers longer than 128 sub-identifiers";
  if (group.index_count > 0 && (!group.locate || !group.next)) return "a table without its locate and next";
  for (size_t i = 0; i < group.objects.size(); ++i)
    for (size_t j = i + 1; j < group.objects.size(); ++j)
      if (group.objects[i].subid == group.objects[j].subid) return "two objects with one sub-identifier";
  return {};
}

bool MibTree::Encloses(const Oid& base) const {
  for (const mgmt_instance& r : m_registrations)
    if (IsPrefix(r.group->base, base)) return true;
  return false;
}

const mgmt_instance* MibTree::RegistrationOf(const mgmt_group* group) const {
  for (const mgmt_instance& r : m_registrations)
    if (r.group == group) return &r;
  return nullptr;
}

mgmt_instance* MibTree::Add(const mgmt_group* group, void* context) {
  // Asked before the new entry is appended, since afterwards the search would find that entry
  // itself.
  const bool known = RegistrationOf(group) != nullptr;
  // A deque does not move its elements when it grows at the end, so the handle returned and the
  // pointers held by nodes stay valid.
  mgmt_instance& r = m_registrations.emplace_back(mgmt_instance{group, context});
  if (known) return &r;
  for (const mgmt_object& object : group->objects) {
    ObjectNode node;
    node.oid = group->base;
    node.oid.push_back(object.subid);
    node.registration = &r;
    node.object = &object;
    // An object already served under the same OID keeps it.
    const size_t at = UpperBound(node.oid);
    // An equal OID can only stand just before the upper bound. With .1 and .3 in the order, adding
    // .3 gives at = 2 and finds it at 1, while adding .2 gives at = 1 and goes between them.
    if (at > 0 && m_order[at - 1]->oid == node.oid) continue;
    m_nodes.push_back(std::move(node));
    m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(at), &m_nodes.back());
  }
  return &r;
}

// The number of objects whose OID is not above the name, which is also the position of the first
// one above it.
size_t MibTree::UpperBound(const Oid& name) const {
  auto it = std::upper_bound(m_order.begin(), m_order.end(), name, [](const Oid& n, const ObjectNode* node) {
    return CompareOid(n.data(), n.size(), node->oid.data(), node->oid.size()) < 0;
  });
  return static_cast<size_t>(it - m_order.begin());
}

const ObjectNode* MibTree::Find(const Oid& name) const {
  // The greatest object OID not above the name is the only one that can be
  // its prefix (objects do not nest).
  const size_t at = UpperBound(name);
  if (at == 0) return nullptr;
  const ObjectNode* node = m_order[at - 1];
  return IsPrefix(node->oid, name) ? node : nullptr;
}

const ObjectNode* MibTree::FirstFrom(const Oid& name) const {
  const size_t at = UpperBound(name);
  if (at > 0 && IsPrefix(m_order[at - 1]->oid, name)) return m_order[at - 1];
  return at < m_order.size() ? m_order[at] : nullptr;
}

// Searched by OID and not from a remembered position, since an Add in between may have shifted the
// order.
const ObjectNode* MibTree::After(const ObjectNode* node) const {
  const size_t at = UpperBound(node->oid);
  return at < m_order.size() ? m_order[at] : nullptr;
}

}  // namespace gxsmux
