#include "dispatch.h"

#include <cstring>
#include <limits>

#include "log.h"

namespace gxsmux {
namespace {

constexpr size_t kMaxKeptSets = 1024;             // SetRequests waiting for their SOut
constexpr size_t kMaxRowsPerColumn = 1u << 20;    // steps of one walk of a column

// A row's index as the callbacks see it: one pointer per index object.
struct Index {
  uint32_t values[MGMT_MAX_INDEX] = {};
  mgmt_index ptrs[MGMT_MAX_INDEX] = {};
  int count = 0;

  explicit Index(int n) : count(n) {}
  Index(const Index&) = delete;
  Index& operator=(const Index&) = delete;

  void Set(const uint32_t* ids) {
    for (int i = 0; i < count; ++i) values[i] = ids[i];
    Repoint();
  }
  // Points the index at its own values again (after a callback that may
  // have moved the pointers).
  void Repoint() {
    for (int i = 0; i < count; ++i) ptrs[i] = &values[i];
  }
  // Copies what the callback pointed at into the index's own values; false
  // when a pointer is empty.
  bool Take() {
    for (int i = 0; i < count; ++i) {
      if (!ptrs[i]) return false;
      values[i] = *ptrs[i];
    }
    Repoint();
    return true;
  }
};

bool Above(const Index& a, const uint32_t* b, size_t bn) { return CompareOid(a.values, a.count, b, bn) > 0; }

Oid InstanceName(const ObjectNode& node, const Index& index) {
  Oid name = node.oid;
  if (index.count == 0) {
    name.push_back(0);
  } else {
    name.insert(name.end(), index.values, index.values + index.count);
  }
  return name;
}

// The object's value through its get, typed as the object: 0, or
// MGMT_NO_SUCH_NAME when the row has no instance of the object, or another
// nonzero value when the get failed.
int ReadValue(const ObjectNode& node, void* row, Index& index, mgmt_value& value) {
  if (!node.object->get) return MGMT_GEN_ERR;
  value = mgmt_value{};
  value.type = node.object->type;
  const int got = node.object->get(row, index.ptrs, &value);
  if (got != 0) return got == MGMT_NO_SUCH_NAME ? MGMT_NO_SUCH_NAME : MGMT_GEN_ERR;
  value.type = node.object->type;
  return 0;
}

// badValue unless the value fits the object's type and bounds.
int CheckValue(const mgmt_object& object, const mgmt_value& v) {
  if (v.type != object.type) return MGMT_BAD_VALUE;  // wrongType
  const bool ranged = object.min <= object.max;
  switch (object.type) {
    case MGMT_OCTETS: {
      const int64_t size = static_cast<int64_t>(v.text.size());
      if (ranged && (size < object.min || size > object.max)) return MGMT_BAD_VALUE;  // wrongLength
      return MGMT_NO_ERROR;
    }
    case MGMT_INTEGER:
      if (v.number < std::numeric_limits<int32_t>::min() || v.number > std::numeric_limits<int32_t>::max())
        return MGMT_BAD_VALUE;
      break;
    case MGMT_COUNTER:
    case MGMT_GAUGE:
    case MGMT_TIMETICKS:
    case MGMT_IPADDRESS:
      if (v.number < 0 || v.number > std::numeric_limits<uint32_t>::max()) return MGMT_BAD_VALUE;
      break;
    default:
      return MGMT_NO_ERROR;
  }
  if (ranged && (v.number < object.min || v.number > object.max)) return MGMT_BAD_VALUE;  // wrongValue
  return MGMT_NO_ERROR;
}

// A test callback's status as an SNMPv1 one.
int V1Status(int status) { return status >= MGMT_TOO_BIG && status <= MGMT_GEN_ERR ? status : MGMT_BAD_VALUE; }

}  // namespace

int Dispatcher::Get(const Oid& name, VarBind& out) {
  const ObjectNode* node = m_tree.Find(name);
  if (!node) return MGMT_NO_SUCH_NAME;                                      // noSuchObject
  if (node->object->access == MGMT_NOT_ACCESSIBLE) return MGMT_NO_SUCH_NAME;
  const mgmt_group& group = *node->registration->group;
  const size_t rest = name.size() - node->oid.size();
  Index index(group.index_count);
  void* row = node->registration->context;
  if (group.index_count == 0) {
    if (rest != 1 || name.back() != 0) return MGMT_NO_SUCH_NAME;            // noSuchInstance
  } else {
    if (rest != static_cast<size_t>(group.index_count)) return MGMT_NO_SUCH_NAME;
    index.Set(name.data() + node->oid.size());
    row = group.locate(node->registration->context, index.ptrs, MGMT_GET);
    index.Repoint();
    if (!row) return MGMT_NO_SUCH_NAME;
  }
  if (const int got = ReadValue(*node, row, index, out.value)) return got;
  out.name = name;
  return MGMT_NO_ERROR;
}

Dispatcher::Walk Dispatcher::InstanceAfter(const ObjectNode& node, const uint32_t* rest, size_t rest_size,
                                           VarBind& out) {
  const mgmt_instance& reg = *node.registration;
  const mgmt_group& group = *reg.group;
  if (group.index_count == 0) {
    // The one instance, .0, comes after the name only when the name ends at the object.
    if (rest_size > 0) return Walk::kNone;
    Index none(0);
    const int got = ReadValue(node, reg.context, none, out.value);
    if (got == MGMT_NO_SUCH_NAME) return Walk::kNone;
    if (got != 0) return Walk::kFailed;
    out.name = InstanceName(node, none);
    return Walk::kFound;
  }
  Index index(group.index_count);
  uint32_t after[MGMT_MAX_INDEX];
  // A row without an instance of the object is passed over: the walk goes
  // on from it.
  for (size_t passed = 0;; ++passed) {
    if (passed == kMaxRowsPerColumn) return Walk::kNone;
    bool found = false;
    if (rest_size == static_cast<size_t>(group.index_count)) {
      // A walk asks for the row after the one it was given last: one step.
      index.Set(rest);
      found = group.next(reg.context, index.ptrs) == 0 && index.Take() && Above(index, rest, rest_size);
    }
    if (!found) {
      // From the first row up to the first one above the name.
      Index previous(group.index_count);
      Index step(group.index_count);
      for (size_t n = 0;; ++n) {
        if (n == kMaxRowsPerColumn) {
          Log("column %s: more than %zu rows; the column ends here", OidText(node.oid).c_str(), kMaxRowsPerColumn);
          return Walk::kNone;
        }
        if (group.next(reg.context, step.ptrs) != 0) return Walk::kNone;
        if (!step.Take()) {
          Log("column %s: the next row has an empty index; the column ends here", OidText(node.oid).c_str());
          return Walk::kNone;
        }
        if (n > 0 && !Above(step, previous.values, previous.count)) {
          Log("column %s: row %s comes after row %s, not above it; the column ends here", OidText(node.oid).c_str(),
              OidText(step.values, step.count).c_str(), OidText(previous.values, previous.count).c_str());
          return Walk::kNone;
        }
        if (Above(step, rest, rest_size)) break;
        previous.Set(step.values);
      }
      index.Set(step.values);
    }
    void* row = group.locate(reg.context, index.ptrs, MGMT_GETNEXT);
    index.Repoint();
    if (!row) return Walk::kFailed;
    const int got = ReadValue(node, row, index, out.value);
    if (got == 0) {
      out.name = InstanceName(node, index);
      return Walk::kFound;
    }
    if (got != MGMT_NO_SUCH_NAME) return Walk::kFailed;
    std::memcpy(after, index.values, sizeof(uint32_t) * static_cast<size_t>(index.count));
    rest = after;
    rest_size = static_cast<size_t>(index.count);
  }
}

int Dispatcher::GetNext(const Oid& name, VarBind& out) {
  // Nodes are found again by OID after every column, so a callback that
  // registers a group on the way does not disturb the walk.
  for (const ObjectNode* node = m_tree.FirstFrom(name); node; node = m_tree.After(node)) {
    if (node->object->access == MGMT_NOT_ACCESSIBLE) continue;
    const bool within = IsPrefix(node->oid, name);
    const uint32_t* rest = within ? name.data() + node->oid.size() : nullptr;
    const size_t rest_size = within ? name.size() - node->oid.size() : 0;
    switch (InstanceAfter(*node, rest, rest_size, out)) {
      case Walk::kFound:
        return MGMT_NO_ERROR;
      case Walk::kFailed:
        return MGMT_GEN_ERR;
      case Walk::kNone:
        break;
    }
  }
  return MGMT_NO_SUCH_NAME;
}

int Dispatcher::Check(const VarBind& in, Assignment& out) {
  const ObjectNode* node = m_tree.Find(in.name);
  if (!node) return MGMT_NO_SUCH_NAME;  // unknown object; noCreation outside every group
  const mgmt_object& object = *node->object;
  const mgmt_group& group = *node->registration->group;
  const size_t rest = in.name.size() - node->oid.size();
  if (group.index_count == 0 ? (rest != 1 || in.name.back() != 0) : rest != static_cast<size_t>(group.index_count))
    return MGMT_NO_SUCH_NAME;                                              // unknown instance
  if (object.access != MGMT_READ_WRITE || !object.set) return MGMT_NO_SUCH_NAME;  // notWritable
  if (int status = CheckValue(object, in.value)) return status;
  Index index(group.index_count);
  void* row = node->registration->context;
  if (group.index_count > 0) {
    index.Set(in.name.data() + node->oid.size());
    row = group.locate(node->registration->context, index.ptrs, MGMT_SET_CHECK);
    index.Repoint();
    if (!row) return MGMT_NO_SUCH_NAME;                                     // inconsistentName
  }
  if (object.test)
    if (int status = object.test(row, index.ptrs, &in.value)) return V1Status(status);
  out.node = node;
  out.index.assign(index.values, index.values + index.count);
  out.value = in.value;
  return MGMT_NO_ERROR;
}

std::vector<uint8_t> Dispatcher::Answer(const SnmpPdu& request) {
  std::vector<VarBind> answers;
  std::vector<Assignment> assignments;
  int status = MGMT_NO_ERROR;
  int failed = 0;
  if (request.tag == kTagSetRequest && m_kept.size() >= kMaxKeptSets) {
    Log("%zu SetRequests wait for their commit; a further one is refused", m_kept.size());
    status = MGMT_GEN_ERR;
  }
  for (size_t i = 0; status == MGMT_NO_ERROR && i < request.vars.size(); ++i) {
    const VarBind& in = request.vars[i];
    if (request.tag == kTagSetRequest) {
      Assignment a;
      status = Check(in, a);
      if (status == MGMT_NO_ERROR) assignments.push_back(std::move(a));
    } else {
      VarBind out;
      status = request.tag == kTagGetRequest ? Get(in.name, out) : GetNext(in.name, out);
      if (status == MGMT_NO_ERROR) answers.push_back(std::move(out));
    }
    if (status != MGMT_NO_ERROR) failed = static_cast<int>(i + 1);
  }
  if (status != MGMT_NO_ERROR) return EncodeResponse(request.request_id, status, failed, request.vars);
  if (request.tag == kTagSetRequest) {
    if (!assignments.empty()) m_kept.push_back(std::move(assignments));
    return EncodeResponse(request.request_id, MGMT_NO_ERROR, 0, request.vars);
  }
  std::vector<uint8_t> answer = EncodeResponse(request.request_id, MGMT_NO_ERROR, 0, answers);
  if (answer.size() > kMaxPdu) return EncodeResponse(request.request_id, MGMT_TOO_BIG, 0, request.vars);
  return answer;
}

void Dispatcher::CommitOrRollback(bool commit) {
  std::deque<std::vector<Assignment>> kept;
  kept.swap(m_kept);
  if (!commit) return;
  for (std::vector<Assignment>& request : kept) {
    for (Assignment& a : request) {
      const mgmt_instance& reg = *a.node->registration;
      Index index(reg.group->index_count);
      void* row = reg.context;
      if (index.count > 0) {
        index.Set(a.index.data());
        row = reg.group->locate(reg.context, index.ptrs, MGMT_SET_COMMIT);
        index.Repoint();
        if (!row) break;
      }
      if (a.node->object->set(row, index.ptrs, &a.value) != 0) break;  // the rest of this request is not applied
    }
  }
}

bool Dispatcher::TrapVariables(const mgmt_trap_def& trap, std::vector<VarBind>& vars) {
  vars.clear();
  if (!trap.group) return true;
  const mgmt_instance* reg = m_tree.RegistrationOf(trap.group);
  if (!reg) return false;
  for (uint32_t subid : trap.objects) {
    Oid name = trap.group->base;
    name.push_back(subid);
    const ObjectNode* node = m_tree.Find(name);
    if (!node || node->registration != reg) return false;
    Index index(trap.group->index_count);
    void* row = reg->context;
    if (index.count > 0) {
      row = trap.group->locate(reg->context, index.ptrs, MGMT_TRAP);
      if (!row || !index.Take()) return false;
    }
    VarBind vb;
    if (ReadValue(*node, row, index, vb.value) != 0) return false;
    vb.name = InstanceName(*node, index);
    vars.push_back(std::move(vb));
  }
  return true;
}

}  // namespace gxsmux
