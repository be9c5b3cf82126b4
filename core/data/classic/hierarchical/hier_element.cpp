/*
 * Keeps the editable tree of named queries and turns it into resolved nodes for one execution.
 * Children are changed under each element's own mutex, and walks over the tree work on the
 * snapshot Children() returns, so no lock is held while going down. CopyDeep builds the node tree
 * from the top, handing each new node to its children as their parent. GXHierQueryCopy provides
 * the separate query each node needs, since a join condition is later written into such copies.
 */
#include "hier_element.h"

#include <algorithm>

#include "datap_module.h"
#include "gx/copy.h"
#include "hier_node.h"

GXHierQueryEl::GXHierQueryEl(GXDataPModule* module) : m_module(GXPtr<GXDataPModule>::Share(module)) {}

GXHierQueryEl::GXHierQueryEl(GXDataPModule* module, std::string name, std::string join, IGXQuery* query,
                             IGXDataConn* conn, unsigned depth)
    : m_module(GXPtr<GXDataPModule>::Share(module)),
      m_name(std::move(name)),
      m_join(std::move(join)),
      m_query(GXPtr<IGXQuery>::Share(query)),
      m_conn(GXPtr<IGXDataConn>::Share(conn)),
      m_depth(depth) {}

unsigned long GXHierQueryEl::Release() {
  const unsigned long count = m_ref.DecrRefCount();
  if (count == 0) delete this;
  return count;
}

void GXHierQueryEl::AddChild(GXHierQueryEl* child) {
  if (!child) {
    m_module->Log(GXM_DP_NOQUERY, "AddChild");
    return;
  }
  if (child->Name().empty()) {
    m_module->Log(GXM_DP_NONAME, "AddChild");
    return;
  }
  // Declared before the lock and so destroyed after it: if this was the last reference, the old
  // child's whole subtree is deleted with the mutex already free. A replaced child does not keep
  // its place; the new one goes to the front.
  GXPtr<GXHierQueryEl> replaced;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto same = std::find_if(m_children.begin(), m_children.end(),
                           [&](const GXPtr<GXHierQueryEl>& c) { return c->Name() == child->Name(); });
  if (same != m_children.end()) {
    replaced = std::move(*same);
    m_children.erase(same);
  }
  m_children.insert(m_children.begin(), GXPtr<GXHierQueryEl>::Share(child));
}

void GXHierQueryEl::DelChild(const std::string& name) {
  if (name.empty()) {
    m_module->Log(GXM_DP_NONAME, "DelChild");
    return;
  }
  // The levels below are searched first, before this element's mutex is taken. Names are unique
  // only among siblings, so one call may remove several elements.
  for (const GXPtr<GXHierQueryEl>& child : Children()) child->DelChild(name);
  GXPtr<GXHierQueryEl> removed;
  std::lock_guard<std::mutex> hold(m_mutex);
  auto same = std::find_if(m_children.begin(), m_children.end(),
                           [&](const GXPtr<GXHierQueryEl>& c) { return c->Name() == name; });
  if (same != m_children.end()) {
    removed = std::move(*same);
    m_children.erase(same);
  }
}

std::vector<GXPtr<GXHierQueryEl>> GXHierQueryEl::Children() const {
  std::lock_guard<std::mutex> hold(m_mutex);
  return m_children;
}

// The parent is needed while the node is constructed, for its name; the same value list is handed
// to every node of the copy.
GXPtr<GXHierQueryRS> GXHierQueryEl::CopyDeep(const GXHierQueryRS* parent, IGXValList* values) const {
  GXPtr<IGXQuery> query = m_query ? GXHierQueryCopy(m_query.get()) : GXPtr<IGXQuery>();
  if (m_query && !query) query = m_query;  // a query that cannot be copied is shared
  auto copy = GXPtr<GXHierQueryRS>::Adopt(
      new GXHierQueryRS(m_module.get(), m_name, m_join, std::move(query), m_conn.get(), parent, values));
  // Children are kept newest first; copying them oldest first keeps that order.
  std::vector<GXPtr<GXHierQueryEl>> children = Children();
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    copy->AddChild((*it)->CopyDeep(copy.get(), values).get());
  return copy;
}

// Null stands for every way of failing: a null query, no IGXCopy face, a failed Copy, or a copy
// that is not an IGXQuery.
GXPtr<IGXQuery> GXHierQueryCopy(IGXQuery* query) {
  GXPtr<IGXCopy> copier;
  if (!query || query->QueryInterface(IID_IGXCopy, copier.put_void()) != GX_OK || !copier) return {};
  GXPtr<IGXObject> object;
  if (copier->Copy(0, object.put()) != GX_OK || !object) return {};
  GXPtr<IGXQuery> copy;
  if (object->QueryInterface(IID_IGXQuery, copy.put_void()) != GX_OK) return {};
  return copy;
}
