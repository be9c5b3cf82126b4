// The Sybase driver in coordinated transactions: the kit's transaction table
// and resource over server transactions opened and ended by statements.
#include "syb_conn.h"
#include "syb_module.h"

HRESULT GXDSSYBModule::TransAutoCommit(GXDSSYBConn* conn, bool on, const char* context) {
  if (!on) {
    if (conn->ExecuteDirect("begin tran", context ? context : "RegisterTrans") != GX_OK) return GXE_NOTAVAILABLE;
    conn->SetServerTran(true);
    return GX_OK;
  }
  if (!conn->ServerTran()) return GX_OK;
  // A transaction no commit or rollback ended: nothing of it stays.
  conn->SetServerTran(false);
  return conn->ExecuteDirect("rollback tran", context ? context : "RegisterTrans") == GX_OK ? GX_OK
                                                                                            : GXE_NOTAVAILABLE;
}

HRESULT GXDSSYBModule::TransEnd(GXDSSYBConn* conn, bool commit) {
  if (conn->ExecuteDirect(commit ? "commit tran" : "rollback tran",
                          commit ? "GXDSSYBTransRes::Commit " : "GXDSSYBTransRes::Rollback ") != GX_OK)
    return GXE_NOTAVAILABLE;
  conn->SetServerTran(false);
  return GX_OK;
}

HRESULT GXDSSYBConn::RegisterTrans(IGXTrans* trans, const char* operation) {
  if (!trans) return GX_OK;
  if (m_module->RegisterTrans(trans, this) == GX_OK) return GX_OK;
  m_module->Log(GXM_SYB_NOTRANS, 2, operation);
  return GXE_NOTAVAILABLE;
}
