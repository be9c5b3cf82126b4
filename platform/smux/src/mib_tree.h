// The groups registered on a session and their objects in OID order: the
// lookups by which the dispatch finds the object of a variable (GET, SET) and
// the object after a name (GETNEXT).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ber.h"

// A registration: a group and the context its callbacks get.
struct mgmt_instance {
  const mgmt_group* group = nullptr;
  void* context = nullptr;
};

namespace gxsmux {

// One object of a registered group. Nodes keep their address for the life of
// the tree, so a node may be held across a callback that registers more.
struct ObjectNode {
  Oid oid;                              // base.subid
  const mgmt_instance* registration = nullptr;
  const mgmt_object* object = nullptr;
  bool IsScalar() const { return registration->group->index_count == 0; }
};

class MibTree {
 public:
  // Why a group cannot be registered, or empty when it can.
  static std::string Check(const mgmt_group& group);

  // True when the base of a registered group is a prefix of `oid` (a group's
  // base, or a variable's name).
  bool Encloses(const Oid& oid) const;

  // Adds a registration; a group registered before keeps serving its objects
  // (a later registration of the same group only gets a handle).
  mgmt_instance* Add(const mgmt_group* group, void* context);

  // The object whose OID is a prefix of `name`, or none.
  const ObjectNode* Find(const Oid& name) const;
  // The first object whose OID is a prefix of `name` or comes after it.
  const ObjectNode* FirstFrom(const Oid& name) const;
  // The object after `node` in OID order, or none.
  const ObjectNode* After(const ObjectNode* node) const;

  // The first registration of the group, or none.
  const mgmt_instance* RegistrationOf(const mgmt_group* group) const;

 private:
  size_t UpperBound(const Oid& name) const;

  std::deque<mgmt_instance> m_registrations;
  std::deque<ObjectNode> m_nodes;
  std::vector<const ObjectNode*> m_order;   // by OID
};

}  // namespace gxsmux
