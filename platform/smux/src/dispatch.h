// The answers to a master agent's requests over the registered groups:
// GET and GETNEXT, and SET in two steps (the checks on SetRequest, the sets
// on the SOut that commits), answered as SNMPv1 GetResponse PDUs; and the
// variables of a trap.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "mib_tree.h"
#include "smux_pdu.h"

namespace gxsmux {

class Dispatcher {
 public:
  explicit Dispatcher(const MibTree& tree) : m_tree(tree) {}

  // The GetResponse to a GetRequest, GetNextRequest or SetRequest. A
  // SetRequest whose variables all pass is kept for CommitOrRollback.
  std::vector<uint8_t> Answer(const SnmpPdu& request);
  // Commit applies the kept SetRequests in the order they came; rollback
  // drops them.
  void CommitOrRollback(bool commit);
  size_t KeptSets() const { return m_kept.size(); }

  // The trap's variables; false when one of them cannot be taken.
  bool TrapVariables(const mgmt_trap_def& trap, std::vector<VarBind>& vars);

 private:
  struct Assignment {
    const ObjectNode* node = nullptr;
    std::vector<uint32_t> index;
    mgmt_value value;
  };
  enum class Walk { kFound, kNone, kFailed };

  int Get(const Oid& name, VarBind& out);
  int GetNext(const Oid& name, VarBind& out);
  int Check(const VarBind& in, Assignment& out);
  Walk InstanceAfter(const ObjectNode& node, const uint32_t* rest, size_t rest_size, VarBind& out);

  const MibTree& m_tree;
  std::deque<std::vector<Assignment>> m_kept;
};

}  // namespace gxsmux
