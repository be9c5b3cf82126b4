// GXHierResultSet: the resolved tree of one execution of a hierarchical
// query, navigated node by node. Moving a node re-runs every query below it
// for the new row. The same object serves templates as IGXTemplateData: a
// tile named after a node walks its rows, and a field "node.column" reads a
// column of the node's current row.
//
// One thread navigates a result set at a time (the request that executed
// it); only node lookups are guarded.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"
#include "gx/template_data.h"
#include "hier_node.h"

class GXDataPModule;
class GXHierQueryEl;

class GXHierResultSet final : public IGXHierResultSet {
 public:
  // A new result set with one reference, or null.
  static GXPtr<GXHierResultSet> Make(GXDataPModule* module, IGXValList* values);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetRowNumber(const char* node, unsigned long* out) override;
  HRESULT MoveNext(const char* node) override;
  HRESULT MoveTo(const char* node, unsigned long row) override;
  HRESULT Count(const char* node, unsigned long* out) override;
  HRESULT GetValue(const char* node, const char* column, char* out, unsigned long size) override;
  HRESULT GetValueBuff(const char* node, const char* column, IGXBuffer** out) override;
  HRESULT GetValueInt(const char* node, const char* column, unsigned long* out) override;
  HRESULT GetValueDouble(const char* node, const char* column, double* out) override;
  HRESULT GetValueString(const char* node, const char* column, char* out, unsigned long size) override;
  HRESULT GetValueDateString(const char* node, const char* column, char* out, unsigned long size) override;
  HRESULT GetColumn(const char* node, const char* column, IGXColumn** out) override;
  HRESULT GetColumnByOrd(const char* node, unsigned long ordinal, IGXColumn** out) override;
  HRESULT GetResultSet(const char* node, IGXResultSet** out) override;

  // Copies the tree under `root` and resolves it: every top-level query, and
  // every child for its parent's first row. False when already done or when
  // there is nothing to copy.
  bool Init(const GXHierQueryEl* root);
  GXPtr<GXHierQueryRS> GetNode(const char* name) const;

 private:
  // The template-data face; its count and identity are the result set's.
  class TemplateData final : public IGXTemplateData {
   public:
    explicit TemplateData(GXHierResultSet* owner) : m_owner(owner) {}
    void Detach() { m_owner = nullptr; }
    HRESULT QueryInterface(const GUID& iid, void** out) override;
    unsigned long AddRef() override { return m_owner ? m_owner->AddRef() : 0; }
    unsigned long Release() override { return m_owner ? m_owner->Release() : 0; }
    HRESULT IsEmpty(const char* group, char* empty) override;
    HRESULT MoveNext(const char* group) override;
    HRESULT GetValue(const char* name, IGXBuffer** out) override;
    HRESULT SetHint(const char* group, unsigned long flags, unsigned long limit, IGXValList* values) override;

   private:
    GXHierResultSet* m_owner;
  };

  GXHierResultSet(GXDataPModule* module, IGXValList* values);
  ~GXHierResultSet();
  // The node's current result set for a value operation, or the failure.
  HRESULT NodeRS(const char* node, const char* operation, GXPtr<IGXResultSet>* rs);
  unsigned long ColumnType(IGXResultSet* rs, const char* column);
  HRESULT Move(const char* node, const char* operation, bool next, unsigned long row);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXDataPModule> m_module;
  GXPtr<IGXValList> m_values;
  GXPtr<GXHierQueryRS> m_root;
  mutable std::mutex m_mutex;
  std::vector<GXPtr<GXHierQueryRS>> m_nodes;  // the root first
  std::unordered_map<std::string, GXHierQueryRS*> m_byName;
  TemplateData m_td{this};
};
