/*
 * Builds a tree of query elements and resolves a copy of it on demand. Each element hangs under
 * its parent and also stands in m_elements, the list in which AddQuery looks up the parent and any
 * name already taken, so a change to the tree has to touch both under m_mutex. Execute leaves the
 * elements as they are and hands the caller a result set over the copy.
 */
#include "hier_query.h"

#include "datap_module.h"
#include "gx/object.h"
#include "hier_result_set.h"

GXHierQuery::GXHierQuery(GXDataPModule* module)
    : m_module(GXPtr<GXDataPModule>::Share(module)), m_root(GXPtr<GXHierQueryEl>::Adopt(new GXHierQueryEl(module))) {
  m_elements.push_back(m_root);
}

HRESULT GXHierQuery::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXHierQuery, this}},
                      GX_CFDLL_CODES);
}

unsigned long GXHierQuery::Release() {
  const unsigned long count = m_ref.DecrRefCount();
  if (count == 0) delete this;
  return count;
}

GXHierQueryEl* GXHierQuery::FindLocked(const std::string& name) const {
  for (const GXPtr<GXHierQueryEl>& el : m_elements)
    if (el->Name() == name) return el.get();
  return nullptr;
}

HRESULT GXHierQuery::AddQuery(IGXQuery* query, IGXDataConn* conn, const char* name, const char* parent,
                              const char* join) {
  unsigned long missing = !query ? GXM_DP_NOQUERY : !conn ? GXM_DP_NOCONN : !name || !*name ? GXM_DP_NONODENAME : 0;
  if (missing) {
    m_module->Log(missing, "AddQuery");
    return GXE_CF_POINTER;
  }
  const std::string parentName = parent ? parent : "";
  std::lock_guard<std::mutex> hold(m_mutex);
  if (FindLocked(name)) return GXE_CF_FAIL;
  GXHierQueryEl* up = FindLocked(parentName);
  // The new element sits one level below its parent, so a parent already at GX_HIER_MAX_DEPTH is
  // refused and no element gets deeper than that.
  if (!up || up->Depth() >= GX_HIER_MAX_DEPTH) return GXE_CF_FAIL;
  auto el = GXPtr<GXHierQueryEl>::Adopt(
      new (std::nothrow) GXHierQueryEl(m_module.get(), name, join ? join : "", query, conn, up->Depth() + 1));
  if (!el) return GX_OK;
  m_elements.insert(m_elements.begin(), el);
  up->AddChild(el.get());
  return GX_OK;
}

HRESULT GXHierQuery::DelQuery(const char* name) {
  if (!name || !*name) {
    m_module->Log(GXM_DP_DELNONAME);
    return GXE_CF_FAIL;
  }
  // Declared before the lock and so destroyed after it: the list's reference to the element is
  // dropped once the mutex is free.
  GXPtr<GXHierQueryEl> removed;
  std::lock_guard<std::mutex> hold(m_mutex);
  m_root->DelChild(name);
  for (auto it = m_elements.begin(); it != m_elements.end(); ++it)
    if ((*it)->Name() == name && it->get() != m_root.get()) {
      removed = std::move(*it);
      m_elements.erase(it);
      break;
    }
  return GX_OK;
}

HRESULT GXHierQuery::Execute(unsigned long, unsigned long, IGXValList* values, IGXHierResultSet** out) {
  if (!out) {
    m_module->Log(GXM_DP_NOOUT, "Execute");
    return GXE_CF_POINTER;
  }
  *out = nullptr;
  GXPtr<GXHierResultSet> rs = GXHierResultSet::Make(m_module.get(), values);
  // Init does not pass on how the node queries went, so GX_OK means that the tree was copied, not
  // that each query ran.
  if (!rs || !rs->Init(m_root.get())) return GXE_CF_FAIL;
  *out = rs.detach();
  return GX_OK;
}

HRESULT GXHierQuery::Prepare(unsigned long, IGXValList*, IGXHierPreparedQuery** out) {
  if (!out) {
    m_module->Log(GXM_DP_NOOUT, "Prepare");
    return GXE_CF_POINTER;
  }
  *out = nullptr;
  return GXE_CF_FAIL;
}
