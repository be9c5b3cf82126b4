// GXDSODBCTransRes: one ODBC connection enrolled in a transaction. The
// module's RegisterTrans switches the connection's autocommit off and
// registers the resource with the transaction's coordinator; Commit and
// Rollback end the database transaction (SQLTransact), switch autocommit on
// again and take the transaction out of the module's table. The resource
// holds the connection, so it stays out of the cache until then.
#pragma once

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
  // SQLTransact's code, sign-extended; a failure is logged.
  HRESULT Commit() override;
  HRESULT Rollback() override;

 private:
  ~GXDSODBCTransRes();
  HRESULT End(SQLUSMALLINT type, const char* context);

  GXBasic m_ref;
  GXDllLock m_lock;
  GXDSODBCModule* m_module;
  GXDSODBCConn* m_conn;  // counted
  IGXTrans* m_trans;     // counted
};
