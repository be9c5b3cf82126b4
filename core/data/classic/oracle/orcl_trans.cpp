// The Oracle driver in coordinated transactions: the kit's transaction
// table and resource over ocof/ocon and ocom/orol.
#include "gx/log_args.h"
#include "oci7.h"
#include "orcl_conn.h"
#include "orcl_module.h"

HRESULT GXDSORCLModule::TransAutoCommit(GXDSORCLConn* conn, bool on, const char* context) {
  // A null context keeps a failure out of the log, but the caller still gets it as the result.
  if ((on ? ocon(conn->Lda()) : ocof(conn->Lda())) == 0) return GX_OK;
  if (context) DSORCLLogError(this, conn->Lda(), conn->Hda(), nullptr, context, conn->Error());
  return GXE_NOTAVAILABLE;
}

HRESULT GXDSORCLModule::TransEnd(GXDSORCLConn* conn, bool commit) {
  if ((commit ? ocom(conn->Lda()) : orol(conn->Lda())) == 0) return GX_OK;
  DSORCLLogError(this, conn->Lda(), conn->Hda(), nullptr, commit ? "Commit" : "Rollback", conn->Error());
  // A commit or rollback can fail because the session is gone, so the return code is passed on for
  // the connection to judge its state.
  conn->CheckHealth(conn->Lda()->rc);
  return GXE_NOTAVAILABLE;
}

HRESULT GXDSORCLConn::RegisterTrans(IGXTrans* trans, const char* operation) {
  if (!trans) return GX_OK;
  // Joining must succeed before the caller works under the transaction; a null one above counts as
  // success.
  if (m_module->RegisterTrans(trans, this) == GX_OK) return GX_OK;
  m_module->Log(GXM_ORCL_NOTRANS, 2, operation);
  return GXE_NOTAVAILABLE;
}
