// GXDSODBCTransRes: one ODBC connection enrolled in a transaction. The
// module's RegisterTrans switches the connection's autocommit off and
// registers the resource with the transaction's coordinator; Commit and
// Rollback end the database transaction (SQLTransact), switch autocommit on
// again and take the transaction out of the module's table. The resource
// holds the connection, so it stays out of the cache until then.
//
// The resource does not hold the transaction (the transaction's coordinator
// holds the resource): a transaction its caller lets go without Commit or
// Rollback takes the resource with it, and the resource's end rolls the
// work back (logged once) and gives the connection back.
#pragma once

#include <cstdint>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "gx/trans.h"
#include "odbc_api.h"

class GXDSODBCModule;
class GXDSODBCConn;

class GXDSODBCTransRes final : public IGXTransResource {
 public:
  GXDSODBCTransRes(GXDSODBCModule* module, GXDSODBCConn* conn, IGXTrans* trans);
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  // Always votes commit.
  HRESULT Prepare(unsigned long* vote) override;
  // 0, or 0x8024000D when the database refused (logged); auto-commit is on
  // again either way.
  HRESULT Commit() override;
  HRESULT Rollback() override;
  // A registration that failed: nothing for the resource to end.
  void Disown() { m_ended = true; }

 private:
  ~GXDSODBCTransRes();
  HRESULT End(SQLUSMALLINT type, const char* context);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSODBCModule* m_module;  // counted
  GXDSODBCConn* m_conn;      // counted
  IGXTrans* m_trans;         // not counted: the module's table key
  bool m_ended = false;      // committed or rolled back
};

constexpr uint32_t GXM_ODBC_TRANS_ABANDONED = 0x801B005E;
