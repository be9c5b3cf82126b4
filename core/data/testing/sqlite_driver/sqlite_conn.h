// A physical connection of the SQLite test driver: one SQLite handle.
#pragma once

#include "sqlite_driver.h"

namespace gx::testdriver {

// The statement a query asks for (see sqlite_driver.h); empty when the query
// names neither SQL text nor tables.
std::string QueryText(IGXQuery* query);

class GXTestSqliteConn final : public IGXDataConn, public ErrorFace {
 public:
  // Opens the database of the properties' "DB"; a refusal keeps its error in
  // *error.
  static HRESULT Open(unsigned long driverId, IGXValList* properties, ErrorFace* error, IGXDataConn** out);

  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;

  HRESULT SetConnProps(IGXValList* properties) override;
  HRESULT GetConnProps(IGXValList** out) override;
  HRESULT GetDriver(unsigned long* out) override;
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

  sqlite3* Db() const { return m_db; }
  // Runs a statement that gives no rows; a failure keeps its error here.
  HRESULT Run(const std::string& sql);

 private:
  GXTestSqliteConn(sqlite3* db, unsigned long driverId, IGXValList* properties);
  ~GXTestSqliteConn();

  GXBasic m_ref;
  GXDllLock m_lock;
  sqlite3* m_db;
  unsigned long m_driverId;
  GXPtr<IGXValList> m_properties;
};

}  // namespace gx::testdriver
