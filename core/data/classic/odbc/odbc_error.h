// The driver's error object and its three ways of logging a failure. Every
// record goes out as message 0x801B0002 (driver name, "002", text) or, when
// the diagnostic itself cannot be had, 0x801B0001 (driver name, "001"); the
// same failure's code and message go into the error object of the object
// that failed, where the caller reads them through IGXError.
#pragma once

#include <cstdint>
#include <string>

#include "driver_kit/driver_error.h"
#include "gx/dataaccess.h"
#include "odbc_api.h"

class GXDSODBCModule;

constexpr uint32_t GXM_ODBC_NODIAG = 0x801B0001;
constexpr uint32_t GXM_ODBC_RECORD = 0x801B0002;

// The driver's error object: the kit's, with the facility "ODBC DAD" and
// codes of at most 19 characters (SQLSTATE, a blank and the native error,
// or "002").
inline constexpr GXErrorFacility kOdbcErrorFacility{"ODBC DAD", 19};

class GXDSODBCError final : public GXFacilityError<GXDSODBCError, kOdbcErrorFacility> {
 public:
  GXDSODBCError() = default;

 private:
  ~GXDSODBCError() override = default;
};

// Answers IGXError for an object by passing the calls to its error object.
using GXDSODBCErrorFace = GXDriverErrorFace<GXDSODBCError>;

// Result of the logging functions: 2 a warning the caller may pass over
// (SQLSTATE 01004 or 22003), 4 an error.
constexpr int GX_ODBC_LOG_WARNING = 2;
constexpr int GX_ODBC_LOG_ERROR = 4;

// The first diagnostic of a failed call on (hdbc, hstmt) of internal driver
// `driver` (-1: none fetched), logged under the step's name `context`. A
// connection-class SQLSTATE marks the connection of `hdbc` dead (pass it
// with a statement handle too: the statement's diagnostic is the one read).
int DSODBCLogError(GXDSODBCModule* module, SQLHDBC hdbc, SQLHSTMT hstmt, int32_t driver,
                   const char* context, GXDSODBCError* error);
// A diagnostic the caller fetched already; the record goes to the event log only.
int DSODBCLogError2(GXDSODBCModule* module, int32_t driver, const char* context, const char* sqlstate,
                    long nativeError, const char* message, SQLRETURN returnCode, GXDSODBCError* error);
// One of the driver's own messages with its (type, value) pairs, ended by -1.
int DSODBCLogNonODBCError(GXDSODBCModule* module, int32_t driver, uint32_t messageId, uint32_t severity,
                          GXDSODBCError* error, ...);
