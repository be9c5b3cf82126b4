// The one path of every failed ODBC call of the driver: the call's first
// diagnostic logged (message 0x801B0002 with the driver's name, "002" and
// "<context>: (<SQLSTATE>): <message> (DB Error: <native>)", or 0x801B0001
// with "001" when no diagnostic can be had), appended to the failing
// object's error chain, and classified:
//
//   2            01004, 22003 (a value cut or out of range)
//   0x8024001A   class 08 (08001, 08003, 08S01, 08s01 ...), 40003, the
//                session ends of a PostgreSQL server (57P01-57P03), and 01000
//                with the native errors 6002 or 230: the connection is lost,
//                and the cache entry of its login is marked dead
//   4            any other state, and no diagnostic
//
// Driver index -1 reads no diagnostic: empty state and message, native 0.
#pragma once

#include <string>

#include "jdbc/common/jdbc_error.h"
#include "odbc2_api.h"

class GXODBC2Module;
struct GXODBC2Login;

constexpr HRESULT GX_ODBC2_LOG_WARNING = 2;
constexpr HRESULT GX_ODBC2_LOG_ERROR = 4;

// `login`: the connection whose entry a lost connection marks (null: none).
// A null module gives 4 and does nothing else.
HRESULT DSODBCLogError(GXODBC2Module* module, const GXODBC2Login* login, SQLHDBC hdbc, SQLHSTMT hstmt,
                       long driverIndex, const char* context, GXJDBCDataError* error);
inline HRESULT DSODBCLogError(GXODBC2Module* module, SQLHDBC hdbc, SQLHSTMT hstmt, long driverIndex,
                              const char* context, GXJDBCDataError* error) {
  return DSODBCLogError(module, nullptr, hdbc, hstmt, driverIndex, context, error);
}

// The same in two steps, for a caller that looks at the state first: the
// first diagnostic (read is false when none could be had), then its report.
struct GXODBC2Diag {
  bool read = false;
  std::string state;
  std::string message;
  long native = 0;
};
GXODBC2Diag DSODBCReadDiag(GXODBC2Module* module, SQLHDBC hdbc, SQLHSTMT hstmt, long driverIndex);
HRESULT DSODBCReportDiag(GXODBC2Module* module, const GXODBC2Login* login, long driverIndex, const char* context,
                         GXJDBCDataError* error, const GXODBC2Diag& diag);
