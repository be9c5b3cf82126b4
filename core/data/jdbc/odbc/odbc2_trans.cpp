// The module's transaction services: coordinated local transactions on the
// kit's transaction table (driver_kit/trans_table.h), the registration of
// XA resource managers with the transaction manager, and the completion of
// global transactions.
#include <cstdio>

#include "gx/context_functions.h"
#include "gx/trans.h"
#include "odbc2_connection.h"
#include "odbc2_error.h"
#include "odbc2_pg_switch.h"

// Only a null connection is refused here; `trans` goes on to the table unchecked, and the first
// argument is ignored.
HRESULT GXODBC2Module::RegisterTrans(long, IGXTrans* trans, GXODBC2Connection* conn) {
  if (!conn) return GXE_POINTER;
  return m_transactions.Register(this, trans, conn);
}

HRESULT GXODBC2Module::TransAutoCommit(GXODBC2Connection* conn, bool on, const char* context) {
  const SQLRETURN rc =
      conn->Odbc()->SQLSetConnectOption(conn->Handle(), SQL_AUTOCOMMIT, on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
  if (GXOdbcOk(rc)) {
    // The connection's own flag follows, so that its SetAutoCommit sends
    // what changes the state.
    conn->NoteAutoCommit(on);
    return GX_OK;
  }
  // A null `context` keeps the failure out of the connection's error chain; the caller still gets
  // GXE_NOTAVAILABLE.
  if (context) conn->LogError(SQL_NULL_HSTMT, context, conn->Error());
  return GXE_NOTAVAILABLE;
}

HRESULT GXODBC2Module::TransEnd(GXODBC2Connection* conn, bool commit) {
  // Given the connection handle beside the environment, SQLTransact ends this connection's
  // transaction alone; with a null one it would act on all the environment's connections.
  const SQLRETURN rc = conn->Odbc()->SQLTransact(conn->Environment(), conn->Handle(), commit ? SQL_COMMIT : SQL_ROLLBACK);
  if (GXOdbcOk(rc)) return GX_OK;
  // LogError's answer serves only to tell a lost connection apart; other failures all become
  // GXE_NOTAVAILABLE.
  return conn->LogError(SQL_NULL_HSTMT, commit ? "Commit" : "Rollback", conn->Error()) == GXE_JDBC_CONNLOST
             ? GXE_JDBC_CONNLOST
             : GXE_NOTAVAILABLE;
}

void GXODBC2Module::TransLog(GXODBC2Connection* conn, GXTransEvent what) {
  switch (what) {
    case GXTransEvent::SecondConnection:
      LogNonDBError(conn->Error(), GXM_ODBC2_SECONDCONN, GX_ODBC2_ERROR, GX_MSGARG_END);
      break;
    case GXTransEvent::CoordinatorRefused:
      LogNonDBError(conn->Error(), GXM_ODBC2_COORDREFUSED, GX_ODBC2_ERROR, GX_MSGARG_END);
      break;
    case GXTransEvent::Abandoned:
      // Logged without an error chain, so this case does not touch `conn`, while the other two
      // need one.
      LogNonDBError(nullptr, GXM_ODBC2_ABANDONED, GX_ODBC2_ERROR, GX_MSGARG_END);
      break;
  }
}

// `driverType` works both ways: on entry it picks the switch, on success it is overwritten with
// the resource manager's id, so a caller must set the kind again before reusing the variable. Null
// means the switch chosen last.
HRESULT GXODBC2Module::RegisterResource(const char* openString, const char* name, unsigned long threadMode,
                                        unsigned long* driverType) {
  GXPtr<IGXTxnMgrModule> manager;
  if (HRESULT hr = TxnManager(&manager); hr != GX_OK) return hr;
  // Having no manager counts as success: nothing is registered and *driverType keeps the kind.
  if (!manager) return GX_OK;
  xa_switch_t* chosen = nullptr;
  {
    // The lock covers the choice only; `chosen` is a local copy, so the manager is called without
    // holding it.
    std::lock_guard hold(m_switchMutex);
    if (driverType) m_lastSwitch = *driverType == GX_JDBC_DRIVER_DB2_CLI ? m_db2Switch : m_mssqlSwitch;
    chosen = m_lastSwitch;
  }
  if (!chosen) {
    std::fprintf(stderr, " invalid xa switch string \n");
    return GXE_NOTAVAILABLE;  // a null switch is never handed on
  }
  if (chosen == &gxodbc2_pg_switch) GXODBC2PgSwitchAttach(this);  // it connects through this module
  unsigned long rmid = 0;
  const HRESULT hr = manager->RegisterResource(openString, name, chosen, threadMode, &rmid);
  if (hr == GX_OK && driverType) *driverType = rmid;
  return hr;
}

HRESULT GXODBC2Module::TxnCompletion(unsigned long tid) {
  std::lock_guard hold(m_globalMutex);
  const size_t n = std::min<size_t>(m_global.size(), CacheMaxGlobConn());
  for (size_t i = 0; i < n; ++i) {
    if (!m_global[i].conn || m_global[i].tid != tid) continue;
    // Only the transaction id is cleared, the connection stays in its entry. Two entries with the
    // finished id are both freed and raise m_completions by 2.
    m_global[i].tid = 0;
    ++m_completions;
  }
  // Sent even when no entry matched, so a waiter has to look at the entries again after waking.
  m_globalFreed.notify_all();
  return GX_OK;
}
