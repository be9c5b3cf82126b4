// GXHierQueryEl: one element of a hierarchical query's tree as application
// code builds it: a named query on its connection, its join condition and its
// children (the newest first). Executing the query copies the tree into
// resolved nodes (hier_node.h); the elements themselves never run anything.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/ptr.h"

class GXDataPModule;
class GXHierQueryRS;
struct IGXValList;

class GXHierQueryEl {
 public:
  // The root: empty name and condition, no query, depth 0.
  explicit GXHierQueryEl(GXDataPModule* module);
  GXHierQueryEl(GXDataPModule* module, std::string name, std::string join, IGXQuery* query,
                IGXDataConn* conn, unsigned depth);
  GXHierQueryEl(const GXHierQueryEl&) = delete;
  GXHierQueryEl& operator=(const GXHierQueryEl&) = delete;

  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release();

  const std::string& Name() const { return m_name; }
  const std::string& Join() const { return m_join; }
  unsigned Depth() const { return m_depth; }

  // Prepends the child, replacing a child of the same name.
  void AddChild(GXHierQueryEl* child);
  // Removes the element of that name wherever it stands below this one.
  void DelChild(const std::string& name);
  std::vector<GXPtr<GXHierQueryEl>> Children() const;

  // The resolved copy of this subtree for one execution: every node with its
  // own copy of its query and the execution's value list.
  GXPtr<GXHierQueryRS> CopyDeep(const GXHierQueryRS* parent, IGXValList* values) const;

 private:
  ~GXHierQueryEl() = default;

  GXBasic m_ref;
  GXPtr<GXDataPModule> m_module;
  const std::string m_name, m_join;
  GXPtr<IGXQuery> m_query;
  GXPtr<IGXDataConn> m_conn;
  const unsigned m_depth = 0;
  mutable std::mutex m_mutex;
  std::vector<GXPtr<GXHierQueryEl>> m_children;
};

// A copy of the query of its own (IGXCopy's Copy), or null when the query
// cannot be copied.
GXPtr<IGXQuery> GXHierQueryCopy(IGXQuery* query);
