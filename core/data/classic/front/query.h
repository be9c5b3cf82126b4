// GXQuery: the front end's query, a value object of nine optional clause
// texts that the drivers read. Setters replace a clause's buffer, never change
// it, so a copy (which shares the buffers) keeps its clauses when the query
// it was copied from changes.
#pragma once

#include <array>

#include "gx/copy.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/ptr.h"

class GXDataModule;

class GXQuery final : public IGXQuery {
 public:
  // A new query (fields "*", no other clause) with one reference, or null.
  static GXQuery* Make(GXDataModule* module);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT GetName(char* buffer, unsigned long size) override;
  HRESULT SetName(const char* name) override;
  HRESULT GetTables(IGXBuffer** out) override { return Get(kTables, out); }
  HRESULT SetTables(const char* text) override { return Set(kTables, text); }
  HRESULT GetFields(IGXBuffer** out) override { return Get(kFields, out); }
  HRESULT SetFields(const char* text) override { return Set(kFields, text ? text : "*"); }
  HRESULT GetWhere(IGXBuffer** out) override { return Get(kWhere, out); }
  HRESULT SetWhere(const char* text) override { return Set(kWhere, text); }
  HRESULT GetOrderBy(IGXBuffer** out) override { return Get(kOrderBy, out); }
  HRESULT SetOrderBy(const char* text) override { return Set(kOrderBy, text); }
  HRESULT GetGroupBy(IGXBuffer** out) override { return Get(kGroupBy, out); }
  HRESULT SetGroupBy(const char* text) override { return Set(kGroupBy, text); }
  HRESULT GetHaving(IGXBuffer** out) override { return Get(kHaving, out); }
  HRESULT SetHaving(const char* text) override { return Set(kHaving, text); }
  HRESULT GetSQL(IGXBuffer** out) override { return Get(kSQL, out); }
  HRESULT SetSQL(const char* text) override { return Set(kSQL, text); }
  HRESULT GetJoin(IGXBuffer** out) override { return Get(kJoin, out); }
  HRESULT SetJoin(const char* text) override { return Set(kJoin, text); }
  // A new query sharing this one's clause buffers.
  HRESULT Copy(unsigned long flags, IGXObject** out) override;
  // Not offered: *out null and GXE_NOTAVAILABLE.
  HRESULT CopyDeep(unsigned long flags, IGXObject** out) override;

 private:
  enum Clause { kName, kTables, kFields, kWhere, kOrderBy, kGroupBy, kHaving, kSQL, kJoin, kClauses };

  // The IGXCopy face of the query: its count and identity are the query's.
  class CopyFace final : public IGXCopy {
   public:
    explicit CopyFace(GXQuery* query) : m_query(query) {}
    HRESULT QueryInterface(const GUID& iid, void** out) override { return m_query->QueryInterface(iid, out); }
    unsigned long AddRef() override { return m_query->AddRef(); }
    unsigned long Release() override { return m_query->Release(); }
    HRESULT Copy(unsigned long flags, IGXObject** out) override { return m_query->Copy(flags, out); }
    HRESULT CopyDeep(unsigned long flags, IGXObject** out) override { return m_query->CopyDeep(flags, out); }

   private:
    GXQuery* m_query;
  };

  explicit GXQuery(GXDataModule* module);
  ~GXQuery();
  HRESULT Get(Clause clause, IGXBuffer** out);
  HRESULT Set(Clause clause, const char* text);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXPtr<GXDataModule> m_module;
  std::array<GXPtr<IGXBuffer>, kClauses> m_clauses;
  CopyFace m_copy{this};
};
