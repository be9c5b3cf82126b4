/*
 * Turns a failed ODBC call, or one of the driver's own messages, into an event log record and,
 * when the caller passes an error object, into a code and text there. A diagnostic read from the
 * library and one the caller already holds both end in Record; the driver's own messages are
 * formatted by id and bypass it.
 */
#include "odbc_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "odbc_module.h"

namespace {

// Only an exact match of the whole SQLSTATE counts: 01004 is cut string data, 22003 a numeric
// value out of range.
bool IsWarning(const char* sqlstate) {
  return std::strcmp(sqlstate, "01004") == 0 || std::strcmp(sqlstate, "22003") == 0;
}

// SQLSTATE 22003 with native error 1438 gives the code "22003 1438". The log text is cut to 699
// characters, while the error object gets the message as passed. Severity 2 goes to the log for
// warnings and errors alike; only the return value tells them apart.
int Record(GXDSODBCModule* module, int32_t driver, const char* context, const char* sqlstate, long native,
           const char* message, GXDSODBCError* error) {
  char text[700];
  std::snprintf(text, sizeof text, "%s: (%s): %s (DB Error: %ld)", context ? context : "", sqlstate, message, native);
  module->LogRecord(driver, 2, text);
  if (error) {
    char code[40];
    std::snprintf(code, sizeof code, "%s %ld", sqlstate, native);
    error->Set(code, message);
  }
  return IsWarning(sqlstate) ? GX_ODBC_LOG_WARNING : GX_ODBC_LOG_ERROR;
}

}  // namespace

// --- Logging ----------------------------------------------------------------

int DSODBCLogError(GXDSODBCModule* module, SQLHDBC hdbc, SQLHSTMT hstmt, int32_t driver, const char* context,
                   GXDSODBCError* error) {
  if (!module) return GX_ODBC_LOG_ERROR;
  SQLCHAR sqlstate[6] = "";
  SQLINTEGER native = 0;
  SQLCHAR message[500] = "";
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQL_SUCCESS;
  // With driver -1 nothing is fetched and rc stays SQL_SUCCESS, so a record with an empty SQLSTATE
  // and message is still logged. Another id without a loaded library counts as a failed fetch.
  if (const odbc_vector_t* v = driver == -1 ? nullptr : module->Vector(driver))
    rc = v->SQLError(module->Environment(driver), hdbc, hstmt, sqlstate, &native, message, sizeof message, &length);
  else if (driver != -1)
    rc = SQL_ERROR;
  // With-info: the message was longer than the buffer and comes cut; its
  // SQLSTATE is whole, and the diagnostic is read all the same.
  if (!GXOdbcOk(rc)) {
    module->LogNoDiagnostic(driver);
    return GX_ODBC_LOG_ERROR;
  }
  message[sizeof message - 1] = 0;
  // A connection the database has dropped is never handed out again.
  if (hdbc != SQL_NULL_HDBC) module->CheckConnection(driver, hdbc, reinterpret_cast<char*>(sqlstate));
  return Record(module, driver, context, reinterpret_cast<char*>(sqlstate), native, reinterpret_cast<char*>(message),
                error);
}

int DSODBCLogError2(GXDSODBCModule* module, int32_t driver, const char* context, const char* sqlstate,
                    long nativeError, const char* message, SQLRETURN, GXDSODBCError* error) {
  if (!module) return GX_ODBC_LOG_ERROR;
  return Record(module, driver, context, sqlstate ? sqlstate : "", nativeError, message ? message : "", error);
}

int DSODBCLogNonODBCError(GXDSODBCModule* module, int32_t driver, uint32_t messageId, uint32_t severity,
                          GXDSODBCError* error, ...) {
  if (!module) return GX_ODBC_LOG_ERROR;
  va_list args;
  va_start(args, error);
  // The text is a new[] buffer owned here, and the pointer frees it on each way out.
  std::unique_ptr<char[]> text(module->MessageText(messageId, severity, args));
  va_end(args);
  if (!text) return GX_ODBC_LOG_ERROR;
  module->LogRecord(driver, severity, text.get());
  if (error) error->Set("002", text.get());
  return GX_ODBC_LOG_ERROR;
}
