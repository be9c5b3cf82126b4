/*
 * Switches autocommit, ends transactions and logs transaction events for one connection; a failed
 * ODBC call comes back as GXE_NOTAVAILABLE.
 */
#include "odbc_trans.h"

#include "gx/log_args.h"

#include "odbc_conn.h"
#include "odbc_module.h"

HRESULT GXDSODBCModule::TransAutoCommit(GXDSODBCConn* conn, bool on, const char* context) {
  // Only plain SQL_SUCCESS passes: SQL_SUCCESS_WITH_INFO takes the failure path.
  if (conn->Odbc()->SQLSetConnectOption(conn->Handle(), SQL_AUTOCOMMIT, on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF) ==
      SQL_SUCCESS)
    return GX_OK;
  // A null context keeps the failure out of the log; the caller still gets the code.
  if (context) DSODBCLogError(this, conn->Handle(), SQL_NULL_HSTMT, conn->Driver(), context, conn->Error());
  return GXE_NOTAVAILABLE;
}

HRESULT GXDSODBCModule::TransEnd(GXDSODBCConn* conn, bool commit) {
  const int32_t driver = conn->Driver();
  // Given a valid connection handle, SQLTransact ends the work on that connection alone, not on
  // the whole environment.
  const SQLRETURN rc = conn->Odbc()->SQLTransact(Environment(driver), conn->Handle(), commit ? SQL_COMMIT : SQL_ROLLBACK);
  if (GXOdbcOk(rc)) return GX_OK;
  DSODBCLogError(this, conn->Handle(), SQL_NULL_HSTMT, driver, commit ? "Commit" : "Rollback", conn->Error());
  return GXE_NOTAVAILABLE;
}

void GXDSODBCModule::TransLog(GXDSODBCConn* conn, GXTransEvent what) {
  switch (what) {
    case GXTransEvent::SecondConnection:
      DSODBCLogNonODBCError(this, conn->Driver(), 0x801B0059, 2, conn->Error(), GX_MSGARG_END);
      break;
    case GXTransEvent::CoordinatorRefused:
      DSODBCLogNonODBCError(this, conn->Driver(), 0x801B005A, 2, conn->Error(), GX_MSGARG_END);
      break;
    case GXTransEvent::Abandoned:
      // Unlike the cases above, this one passes no error object, so the event is only logged.
      DSODBCLogNonODBCError(this, conn->Driver(), GXM_ODBC_TRANS_ABANDONED, 2, nullptr, GX_MSGARG_END);
      break;
  }
}
