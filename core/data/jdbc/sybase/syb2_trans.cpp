// Coordinated local transactions on the kit's transaction table
// (driver_kit/trans_table.h): a connection enrolled in a transaction runs
// inside "begin tran" until its resource commits ("commit tran") or rolls
// back ("rollback tran"); a transaction covers one connection.
#include "syb2_connection.h"

namespace {

constexpr uint32_t GXM_SYB2_SECONDCONN = 0x80310051;
constexpr uint32_t GXM_SYB2_COORDREFUSED = 0x80310052;
constexpr uint32_t GXM_SYB2_ABANDONED = 0x80310053;

}  // namespace

HRESULT GXSYB2Module::RegisterTrans(IGXTrans* trans, GXSYB2Connection* conn) {
  if (!conn) return GXE_POINTER;
  return m_transactions.Register(this, trans, conn);
}

HRESULT GXSYB2Module::TransAutoCommit(GXSYB2Connection* conn, bool on, const char* context) {
  // Off opens the transaction; on needs nothing sent, the transaction's
  // end closed it.
  if (on) return GX_OK;
  if (conn->Run("begin tran", context ? context : "RegisterTrans") == GX_OK) return GX_OK;
  return GXE_NOTAVAILABLE;
}

HRESULT GXSYB2Module::TransEnd(GXSYB2Connection* conn, bool commit) {
  return conn->Run(commit ? "commit tran" : "rollback tran", commit ? "SybaseXact::Commit" : "SybaseXact::Rollback");
}

void GXSYB2Module::TransLog(GXSYB2Connection* conn, GXTransEvent what) {
  switch (what) {
    case GXTransEvent::SecondConnection:
      LogNonDBError(conn->Error(), GXM_SYB2_SECONDCONN, GX_SYB2_ERROR, GX_MSGARG_END);
      break;
    case GXTransEvent::CoordinatorRefused:
      LogNonDBError(conn->Error(), GXM_SYB2_COORDREFUSED, GX_SYB2_ERROR, GX_MSGARG_END);
      break;
    case GXTransEvent::Abandoned: LogNonDBError(nullptr, GXM_SYB2_ABANDONED, GX_SYB2_ERROR, GX_MSGARG_END); break;
  }
}
