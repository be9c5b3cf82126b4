#include "odbc_trans.h"

#include "gx/log_args.h"

#include "odbc_conn.h"
#include "odbc_module.h"

GXDSODBCTransRes::GXDSODBCTransRes(GXDSODBCModule* module, GXDSODBCConn* conn, IGXTrans* trans)
    : m_module(module), m_conn(conn), m_trans(trans) {
  m_module->AddRef();
  m_conn->AddRef();
}

GXDSODBCTransRes::~GXDSODBCTransRes() {
  if (!m_ended) {
    DSODBCLogNonODBCError(m_module, m_conn->Driver(), GXM_ODBC_TRANS_ABANDONED, 2, nullptr, GX_MSGARG_END);
    End(SQL_ROLLBACK, "Rollback");
  }
  m_conn->Release();
  m_module->Release();
}

HRESULT GXDSODBCTransRes::QueryInterface(const GUID& iid, void** out) {
  if (!out) return GXE_CF_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IGXObject && iid != IID_IGXTransResource) return GXE_CF_NOINTERFACE;
  AddRef();
  *out = static_cast<IGXTransResource*>(this);
  return GX_OK;
}

unsigned long GXDSODBCTransRes::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSODBCTransRes::Prepare(unsigned long* vote) {
  if (!vote) return GXE_CF_FAIL;
  *vote = GX_TRANS_VOTE_COMMIT;
  return GX_OK;
}

HRESULT GXDSODBCTransRes::End(SQLUSMALLINT type, const char* context) {
  m_ended = true;
  const odbc_vector_t* v = m_conn->Odbc();
  const int32_t driver = m_conn->Driver();
  const SQLRETURN rc = v->SQLTransact(m_module->Environment(driver), m_conn->Handle(), type);
  if (!GXOdbcOk(rc)) DSODBCLogError(m_module, m_conn->Handle(), SQL_NULL_HSTMT, driver, context, m_conn->Error());
  if (v->SQLSetConnectOption(m_conn->Handle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON) != SQL_SUCCESS)
    DSODBCLogError(m_module, m_conn->Handle(), SQL_NULL_HSTMT, driver, context, m_conn->Error());
  m_module->EndTrans(m_trans);
  return GXOdbcOk(rc) ? GX_OK : GXE_NOTAVAILABLE;
}

HRESULT GXDSODBCTransRes::Commit() { return End(SQL_COMMIT, "Commit"); }
HRESULT GXDSODBCTransRes::Rollback() { return End(SQL_ROLLBACK, "Rollback"); }

// --- The module's side ----------------------------------------------------------

HRESULT GXDSODBCModule::RegisterTrans(int32_t, IGXTrans* trans, GXDSODBCConn* conn) {
  if (!trans) return GX_OK;
  {
    std::lock_guard hold(m_transMutex);
    auto it = m_transactions.find(trans);
    if (it != m_transactions.end()) {
      if (it->second == conn) return GX_OK;  // enrolled already
      // A transaction covers one connection: a second one would run its work
      // in autocommit, outside the transaction.
      DSODBCLogNonODBCError(this, conn->Driver(), 0x801B0059, 2, conn->Error(), GX_MSGARG_END);
      return GXE_NOTAVAILABLE;
    }
  }
  GXPtr<IGXTransCoord> coord;
  if (trans->QueryInterface(IID_IGXTransCoord, coord.put_void()) != GX_OK || !coord) return GXE_NOTAVAILABLE;
  const odbc_vector_t* v = conn->Odbc();
  if (v->SQLSetConnectOption(conn->Handle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_OFF) != SQL_SUCCESS) {
    DSODBCLogError(this, conn->Handle(), SQL_NULL_HSTMT, conn->Driver(), "RegisterTrans", conn->Error());
    return GXE_NOTAVAILABLE;
  }
  GXPtr<GXDSODBCTransRes> resource =
      GXPtr<GXDSODBCTransRes>::Adopt(new (std::nothrow) GXDSODBCTransRes(this, conn, trans));
  HRESULT hr = resource ? GX_OK : GXE_OUTOFMEMORY;
  if (hr == GX_OK) {
    std::lock_guard hold(m_transMutex);
    if (!m_transactions.emplace(trans, conn).second) hr = GXE_NOTAVAILABLE;  // another connection won
  }
  if (hr == GX_OK) {
    GXPtr<IGXObject> registered;
    if (coord->RegisterResource(static_cast<IGXTransResource*>(resource.get()), registered.put()) != GX_OK) {
      DSODBCLogNonODBCError(this, conn->Driver(), 0x801B005A, 2, conn->Error(), GX_MSGARG_END);
      EndTrans(trans);
      hr = GXE_NOTAVAILABLE;
    }
  }
  if (hr != GX_OK) {
    if (resource) resource->Disown();
    v->SQLSetConnectOption(conn->Handle(), SQL_AUTOCOMMIT, SQL_AUTOCOMMIT_ON);
  }
  return hr;
}

void GXDSODBCModule::EndTrans(IGXTrans* trans) {
  std::lock_guard hold(m_transMutex);
  m_transactions.erase(trans);
}

bool GXDSODBCModule::InTrans(const GXDSODBCConn* conn) {
  std::lock_guard hold(m_transMutex);
  for (const auto& [trans, enrolled] : m_transactions)
    if (enrolled == conn) return true;
  return false;
}
