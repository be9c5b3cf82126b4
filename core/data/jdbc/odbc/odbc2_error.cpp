/*
 * Turns a failed ODBC call into a log message, an entry in the failing object's error chain and an
 * HRESULT the caller can act on. DSODBCReadDiag copies the diagnostic out while the handles still
 * exist. DSODBCReportDiag works from that copy alone, so a caller may free its statement between
 * the two steps. DSODBCLogError runs both at once.
 */
#include "odbc2_error.h"

#include <cstdio>
#include <cstring>

#include "driver_kit/conn_health.h"
#include "gx/log_args.h"
#include "odbc2_module.h"

namespace {

// Case counts: "08s01" and "08S01" are different states here.
bool Is(const char* state, const char* what) { return std::strcmp(state, what) == 0; }

HRESULT Classify(const char* state, long native) {
  if (Is(state, "01004") || Is(state, "22003")) return GX_ODBC2_LOG_WARNING;
  // Class 08 (08s01 as some drivers write it), and the states a PostgreSQL
  // server sends as it ends a session (57P01-57P03).
  if (Is(state, "08s01") || Is(state, "40003") || GXIsConnectionLost(state)) return GXE_JDBC_CONNLOST;
  // The state alone does not decide: 01000 with native 230 is a lost connection, while 01000 with
  // native 0 falls through to GX_ODBC2_LOG_ERROR.
  if (Is(state, "01000") && (native == 6002 || native == 230)) return GXE_JDBC_CONNLOST;
  return GX_ODBC2_LOG_ERROR;
}

}  // namespace

GXODBC2Diag DSODBCReadDiag(GXODBC2Module* module, SQLHDBC hdbc, SQLHSTMT hstmt, long driverIndex) {
  GXODBC2Diag diag;
  if (!module) return diag;
  SQLCHAR state[6] = "";
  SQLINTEGER native = 0;
  SQLCHAR message[500] = "";
  SQLSMALLINT length = 0;
  // Tested before the index is used for a lookup. Setting read sends the report down the record
  // path with an empty state, not down the no-diagnostic one.
  if (driverIndex == -1) {
    diag.read = true;
    return diag;
  }
  const odbc2_vector_t* v = module->Vector(driverIndex);
  const SQLRETURN rc =
      v ? v->SQLError(module->Environment(driverIndex), hdbc, hstmt, state, &native, message, sizeof message, &length)
        : SQL_ERROR;
  // With-info: the message was longer than the buffer and comes cut; its
  // SQLSTATE is whole, and the diagnostic is read all the same.
  if (!GXOdbcOk(rc)) return diag;
  // Ends both texts even if the driver filled a buffer to its last byte without a terminator.
  state[sizeof state - 1] = 0;
  message[sizeof message - 1] = 0;
  diag.read = true;
  diag.state = reinterpret_cast<const char*>(state);
  diag.message = reinterpret_cast<const char*>(message);
  diag.native = static_cast<long>(native);
  return diag;
}

HRESULT DSODBCReportDiag(GXODBC2Module* module, const GXODBC2Login* login, long driverIndex, const char* context,
                         GXJDBCDataError* error, const GXODBC2Diag& diag) {
  if (!module) return GX_ODBC2_LOG_ERROR;
  const std::string driver = module->DriverName(driverIndex);
  if (!diag.read) {
    GXLogMsg(module->EventLog().get(), module->MsgDB(), GXM_ODBC2_NODIAG, 4, 1, driver, "001");
    if (error) error->SetNextError(2, nullptr, GXMsgText(module->MsgDB(), GXM_ODBC2_NODIAG, driver, "001").c_str(), 0);
    return GX_ODBC2_LOG_ERROR;
  }
  // A message read above has at most 499 characters; with a very long context the end of the line,
  // native error first, is cut.
  char text[700];
  std::snprintf(text, sizeof text, "%s: (%s): %s (DB Error: %ld)", context ? context : "", diag.state.c_str(),
                diag.message.c_str(), diag.native);
  GXLogMsg(module->EventLog().get(), module->MsgDB(), GXM_ODBC2_RECORD, 4, 1, driver, "002", text);
  const HRESULT result = Classify(diag.state.c_str(), diag.native);
  // Without a login the caller still gets GXE_JDBC_CONNLOST, but no cache entry is marked.
  if (result == GXE_JDBC_CONNLOST && login) module->MarkConnectionDead(*login, driverIndex);
  if (error) error->SetNextError(2, diag.state.c_str(), text, static_cast<int>(diag.native));
  return result;
}

HRESULT DSODBCLogError(GXODBC2Module* module, const GXODBC2Login* login, SQLHDBC hdbc, SQLHSTMT hstmt,
                       long driverIndex, const char* context, GXJDBCDataError* error) {
  if (!module) return GX_ODBC2_LOG_ERROR;
  return DSODBCReportDiag(module, login, driverIndex, context, error,
                          DSODBCReadDiag(module, hdbc, hstmt, driverIndex));
}
