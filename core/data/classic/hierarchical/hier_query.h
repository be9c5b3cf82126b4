// GXHierQuery: the IGXHierQuery that the module makes. It keeps the tree of
// elements under an unnamed root and a flat list of them by which names are
// found; Execute resolves a copy of the tree into a hierarchical result set.
#pragma once

#include <mutex>
#include <vector>

#include "gx/basic.h"
#include "gx/hierdata.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "hier_element.h"

class GXDataPModule;

class GXHierQuery final : public IGXHierQuery {
 public:
  explicit GXHierQuery(GXDataPModule* module);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT AddQuery(IGXQuery* query, IGXDataConn* conn, const char* name, const char* parent,
                   const char* join) override;
  HRESULT DelQuery(const char* name) override;
  HRESULT Execute(unsigned long flags, unsigned long flags2, IGXValList* values,
                  IGXHierResultSet** out) override;
  HRESULT Prepare(unsigned long flags, IGXValList* values, IGXHierPreparedQuery** out) override;

 private:
  ~GXHierQuery() = default;
  GXHierQueryEl* FindLocked(const std::string& name) const;

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXDataPModule> m_module;
  mutable std::mutex m_mutex;
  GXPtr<GXHierQueryEl> m_root;
  std::vector<GXPtr<GXHierQueryEl>> m_elements;  // newest first, the root last
};
