// GXDSORCLConn: one Oracle logon, the driver's IGXDataConn. The connect
// cascade makes it after a good logon (it takes the login and host data
// areas) and registers it in the connection cache; its last Release hands
// it back to its cache item, and its end logs off. A connection does not
// hold the module: the module clears its cache before it goes.
#pragma once

#include <memory>

#include "driver_kit/conn_cache.h"
#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "oci7.h"
#include "orcl_error.h"

class GXDSORCLModule;

class GXDSORCLConn final : public IGXDataConn, public GXDSORCLErrorFace {
 public:
  GXDSORCLConn(GXDSORCLModule* module, std::unique_ptr<lda_def> lda, std::unique_ptr<hda_def> hda,
               const GXCacheLogin& login);
  GXDSORCLConn(const GXDSORCLConn&) = delete;
  GXDSORCLConn& operator=(const GXDSORCLConn&) = delete;

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT SetConnProps(IGXValList* properties) override;
  HRESULT GetConnProps(IGXValList** out) override;
  // 16.
  HRESULT GetDriver(unsigned long* out) override;
  // 0x80240011: the driver keeps no connection information.
  HRESULT GetConnInfo(IGXValList** out) override;
  HRESULT GetTable(const char* name, IGXTable** out) override;
  HRESULT GetTables(const char* qualifier, const char* owner, const char* pattern, IGXValList** out) override;
  HRESULT ExecuteQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                       IGXResultSet** out) override;
  HRESULT PrepareQuery(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                       IGXPreparedQuery** out) override;
  HRESULT CloseConn(unsigned long flags) override;
  HRESULT PrepareCall(unsigned long flags, IGXQuery* query, IGXTrans* trans, IGXValList* parameters,
                      IGXCallableStmt** out) override;
  HRESULT CreateTrigger(const char* table, const char* name, const char* rowClause, const char* eventClause,
                        const char* body) override;
  HRESULT EnableTrigger(const char* table, const char* name) override;
  HRESULT DisableTrigger(const char* table, const char* name) override;
  HRESULT DropTrigger(const char* table, const char* name) override;
  HRESULT ReserveResource(unsigned long flags, IGXValList* list) override;
  HRESULT FreeResource(unsigned long flags, IGXValList* list) override;

  // What the connection cache asks of its connections.
  GXCacheEntry& CacheEntry() { return m_entry; }
  unsigned long CacheRefCount() const { return m_ref.RefCount(); }
  void CacheDropToFree() { m_ref.DecrRefCount(); }
  static void CacheDestroy(GXDSORCLConn* conn) { delete conn; }

  lda_def* Lda() const { return m_lda.get(); }
  hda_def* Hda() const { return m_hda.get(); }
  GXDSORCLModule* Module() const { return m_module; }

 private:
  ~GXDSORCLConn();

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSORCLModule* const m_module;  // not counted
  std::unique_ptr<lda_def> m_lda;
  std::unique_ptr<hda_def> m_hda;
  bool m_loggedOn = true;
  GXCacheEntry m_entry;
};
