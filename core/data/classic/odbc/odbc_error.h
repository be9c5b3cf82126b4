// The driver's error object and its three ways of logging a failure. Every
// record goes out as message 0x801B0002 (driver name, "002", text) or, when
// the diagnostic itself cannot be had, 0x801B0001 (driver name, "001"); the
// same failure's code and message go into the error object of the object
// that failed, where the caller reads them through IGXError.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "gx/basic.h"
#include "gx/dataaccess.h"
#include "gx/module_glue.h"
#include "odbc_api.h"

class GXDSODBCModule;

constexpr uint32_t GXM_ODBC_NODIAG = 0x801B0001;
constexpr uint32_t GXM_ODBC_RECORD = 0x801B0002;

// Code (at most 19 characters: SQLSTATE, a blank and the native error, or
// "002") and message (at most 255) of the last failure, kept as one pair.
class GXDSODBCError final : public IGXError {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override;
  unsigned long AddRef() override { return m_ref.IncrRefCount(); }
  unsigned long Release() override;
  HRESULT GetErrorCode(char* buffer, unsigned long size) override;
  HRESULT GetErrorCodeNum(unsigned long* out) override;
  HRESULT GetErrorMessage(char* code, char* buffer, unsigned long size) override;
  HRESULT GetErrorFacility(char* buffer, unsigned long size) override;

  HRESULT SetCode(const char* text, unsigned long length);
  HRESULT SetMessage(const char* text, unsigned long length);
  // Both at once, so that a reader never sees the code of one failure with
  // the message of another.
  void Set(const std::string& code, const std::string& message);

 private:
  ~GXDSODBCError() = default;
  GXBasic m_ref;
  GXDllLock m_lock;
  mutable std::mutex m_mutex;
  std::string m_code;
  std::string m_message;
};

// Answers IGXError for an object by passing the calls to its error object.
class GXDSODBCErrorFace : public IGXError {
 public:
  HRESULT GetErrorCode(char* buffer, unsigned long size) override;
  HRESULT GetErrorCodeNum(unsigned long* out) override;
  HRESULT GetErrorMessage(char* code, char* buffer, unsigned long size) override;
  HRESULT GetErrorFacility(char* buffer, unsigned long size) override;
  GXDSODBCError* Error() const { return m_error; }

 protected:
  GXDSODBCErrorFace();
  ~GXDSODBCErrorFace();

 private:
  GXDSODBCError* m_error;
};

// Result of the logging functions: 2 a warning the caller may pass over
// (SQLSTATE 01004 or 22003), 4 an error.
constexpr int GX_ODBC_LOG_WARNING = 2;
constexpr int GX_ODBC_LOG_ERROR = 4;

// The first diagnostic of a failed call on (hdbc, hstmt) of internal driver
// `driver` (-1: none fetched), logged under the step's name `context`.
int DSODBCLogError(GXDSODBCModule* module, SQLHDBC hdbc, SQLHSTMT hstmt, int32_t driver,
                   const char* context, GXDSODBCError* error);
// A diagnostic the caller fetched already; the record goes to the event log only.
int DSODBCLogError2(GXDSODBCModule* module, int32_t driver, const char* context, const char* sqlstate,
                    long nativeError, const char* message, SQLRETURN returnCode, GXDSODBCError* error);
// One of the driver's own messages with its (type, value) pairs, ended by -1.
int DSODBCLogNonODBCError(GXDSODBCModule* module, int32_t driver, uint32_t messageId, uint32_t severity,
                          GXDSODBCError* error, ...);
