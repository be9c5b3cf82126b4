#include "odbc2_error.h"

#include <cstdio>
#include <cstring>

#include "driver_kit/conn_health.h"
#include "gx/log_args.h"
#include "odbc2_module.h"

namespace {

bool Is(const char* state, const char* what) { return std::strcmp(state, what) == 0; }

HRESULT Classify(const char* state, long native) {
  if (Is(state, "01004") || Is(state, "22003")) return GX_ODBC2_LOG_WARNING;
  // Class 08 (08s01 as some drivers write it), and the states a PostgreSQL
  // server sends as it ends a session (57P01-57P03).
  if (Is(state, "08s01") || Is(state, "40003") || GXIsConnectionLost(state)) return GXE_JDBC_CONNLOST;
  if (Is(state, "01000") && (native == 6002 || native == 230)) return GXE_JDBC_CONNLOST;
  return GX_ODBC2_LOG_ERROR;
}

}  // namespace

HRESULT DSODBCLogError(GXODBC2Module* module, const GXODBC2Login* login, SQLHDBC hdbc, SQLHSTMT hstmt,
                       long driverIndex, const char* context, GXJDBCDataError* error) {
  if (!module) return GX_ODBC2_LOG_ERROR;
  SQLCHAR state[6] = "";
  SQLINTEGER native = 0;
  SQLCHAR message[500] = "";
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQL_SUCCESS;
  if (driverIndex != -1) {
    const odbc2_vector_t* v = module->Vector(driverIndex);
    rc = v ? v->SQLError(module->Environment(driverIndex), hdbc, hstmt, state, &native, message, sizeof message,
                         &length)
           : SQL_ERROR;
  }
  const std::string driver = module->DriverName(driverIndex);
  if (rc != SQL_SUCCESS) {
    GXLogMsg(module->EventLog().get(), module->MsgDB(), GXM_ODBC2_NODIAG, 4, 1, driver, "001");
    if (error) error->SetNextError(2, nullptr, GXMsgText(module->MsgDB(), GXM_ODBC2_NODIAG, driver, "001").c_str(), 0);
    return GX_ODBC2_LOG_ERROR;
  }
  state[sizeof state - 1] = 0;
  message[sizeof message - 1] = 0;
  const char* stateText = reinterpret_cast<const char*>(state);
  char text[700];
  std::snprintf(text, sizeof text, "%s: (%s): %s (DB Error: %ld)", context ? context : "", stateText,
                reinterpret_cast<const char*>(message), static_cast<long>(native));
  GXLogMsg(module->EventLog().get(), module->MsgDB(), GXM_ODBC2_RECORD, 4, 1, driver, "002", text);
  const HRESULT result = Classify(stateText, native);
  if (result == GXE_JDBC_CONNLOST && login) module->MarkConnectionDead(*login, driverIndex);
  if (error) error->SetNextError(2, stateText, text, static_cast<int>(native));
  return result;
}
