#include "odbc_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "odbc_module.h"

namespace {

constexpr size_t kCodeSize = 20;      // with its terminator
constexpr size_t kMessageSize = 256;  // with its terminator
constexpr char kFacility[] = "ODBC DAD";
constexpr HRESULT GXE_ODBC_NOERROROBJECT = 0x80240001;

HRESULT CopyOut(const std::string& text, char* buffer, unsigned long size) {
  if (!buffer) return GXE_POINTER;
  if (size == 0) return GX_OK;
  const size_t n = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return GX_OK;
}

std::string Bounded(const char* text, unsigned long length, size_t limit) {
  if (!text) return {};
  const size_t n = std::min<size_t>(length, limit);
  return std::string(text, strnlen(text, n));
}

bool IsWarning(const char* sqlstate) {
  return std::strcmp(sqlstate, "01004") == 0 || std::strcmp(sqlstate, "22003") == 0;
}

int Record(GXDSODBCModule* module, int32_t driver, const char* context, const char* sqlstate, long native,
           const char* message, GXDSODBCError* error) {
  char text[700];
  std::snprintf(text, sizeof text, "%s: (%s): %s (DB Error: %ld)", context ? context : "", sqlstate, message, native);
  module->LogRecord(driver, 2, text);
  if (error) {
    char code[kCodeSize + 16];
    std::snprintf(code, sizeof code, "%s %ld", sqlstate, native);
    error->Set(code, message);
  }
  return IsWarning(sqlstate) ? GX_ODBC_LOG_WARNING : GX_ODBC_LOG_ERROR;
}

}  // namespace

// --- GXDSODBCError ------------------------------------------------------------

HRESULT GXDSODBCError::QueryInterface(const GUID& iid, void** out) {
  return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXError, this}});
}

unsigned long GXDSODBCError::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

HRESULT GXDSODBCError::GetErrorCode(char* buffer, unsigned long size) {
  std::lock_guard hold(m_mutex);
  return CopyOut(m_code, buffer, size);
}

HRESULT GXDSODBCError::GetErrorCodeNum(unsigned long* out) {
  if (!out) return GXE_POINTER;
  std::lock_guard hold(m_mutex);
  *out = static_cast<unsigned long>(std::atol(m_code.c_str()));
  return GX_OK;
}

HRESULT GXDSODBCError::GetErrorMessage(char*, char* buffer, unsigned long size) {
  std::lock_guard hold(m_mutex);
  return CopyOut(m_message, buffer, size);
}

HRESULT GXDSODBCError::GetErrorFacility(char* buffer, unsigned long size) { return CopyOut(kFacility, buffer, size); }

HRESULT GXDSODBCError::SetCode(const char* text, unsigned long length) {
  std::lock_guard hold(m_mutex);
  m_code = Bounded(text, length, kCodeSize - 1);
  return GX_OK;
}

HRESULT GXDSODBCError::SetMessage(const char* text, unsigned long length) {
  std::lock_guard hold(m_mutex);
  m_message = Bounded(text, length, kMessageSize - 1);
  return GX_OK;
}

void GXDSODBCError::Set(const std::string& code, const std::string& message) {
  std::lock_guard hold(m_mutex);
  m_code = code.substr(0, kCodeSize - 1);
  m_message = message.substr(0, kMessageSize - 1);
}

// --- GXDSODBCErrorFace ----------------------------------------------------------

GXDSODBCErrorFace::GXDSODBCErrorFace() : m_error(new (std::nothrow) GXDSODBCError) {}
GXDSODBCErrorFace::~GXDSODBCErrorFace() {
  if (m_error) m_error->Release();
}
HRESULT GXDSODBCErrorFace::GetErrorCode(char* buffer, unsigned long size) {
  return m_error ? m_error->GetErrorCode(buffer, size) : GXE_ODBC_NOERROROBJECT;
}
HRESULT GXDSODBCErrorFace::GetErrorCodeNum(unsigned long* out) {
  return m_error ? m_error->GetErrorCodeNum(out) : GXE_ODBC_NOERROROBJECT;
}
HRESULT GXDSODBCErrorFace::GetErrorMessage(char* code, char* buffer, unsigned long size) {
  return m_error ? m_error->GetErrorMessage(code, buffer, size) : GXE_ODBC_NOERROROBJECT;
}
HRESULT GXDSODBCErrorFace::GetErrorFacility(char* buffer, unsigned long size) {
  return m_error ? m_error->GetErrorFacility(buffer, size) : GXE_ODBC_NOERROROBJECT;
}

// --- Logging ----------------------------------------------------------------

int DSODBCLogError(GXDSODBCModule* module, SQLHDBC hdbc, SQLHSTMT hstmt, int32_t driver, const char* context,
                   GXDSODBCError* error) {
  if (!module) return GX_ODBC_LOG_ERROR;
  SQLCHAR sqlstate[6] = "";
  SQLINTEGER native = 0;
  SQLCHAR message[500] = "";
  SQLSMALLINT length = 0;
  SQLRETURN rc = SQL_SUCCESS;
  if (const odbc_vector_t* v = driver == -1 ? nullptr : module->Vector(driver))
    rc = v->SQLError(module->Environment(driver), hdbc, hstmt, sqlstate, &native, message, sizeof message, &length);
  else if (driver != -1)
    rc = SQL_ERROR;
  if (rc != SQL_SUCCESS) {
    module->LogNoDiagnostic(driver);
    return GX_ODBC_LOG_ERROR;
  }
  message[sizeof message - 1] = 0;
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
  std::unique_ptr<char[]> text(module->MessageText(messageId, severity, args));
  va_end(args);
  if (!text) return GX_ODBC_LOG_ERROR;
  module->LogRecord(driver, severity, text.get());
  if (error) error->Set("002", text.get());
  return GX_ODBC_LOG_ERROR;
}
