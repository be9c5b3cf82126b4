// The ODBC calls the driver makes, as pointers resolved by name in a library
// loaded at run time (a driver manager or a CLI library). Types and codes are
// the standard's, from the system's <sql.h> and <sqlext.h>; the driver never
// links against an ODBC library.
#pragma once

#include <sql.h>
#include <sqlext.h>

// Every entry point of a driver library, in the order of its record, with how
// a library without it is treated:
//   R  refused, and the missing entry logged
//   S  accepted silently
//   L  logged, and the library still accepted
//   B  refused (and logged) only when SQLSetParam is missing too
#define GX_ODBC_ENTRIES(X) \
  X(SQLAllocConnect, R) \
  X(SQLAllocEnv, R) \
  X(SQLAllocStmt, R) \
  X(SQLBindCol, R) \
  X(SQLColAttributes, R) \
  X(SQLConnect, R) \
  X(SQLDescribeCol, R) \
  X(SQLDisconnect, R) \
  X(SQLError, R) \
  X(SQLExecDirect, R) \
  X(SQLExecute, R) \
  X(SQLFetch, R) \
  X(SQLFreeConnect, R) \
  X(SQLFreeEnv, R) \
  X(SQLFreeStmt, R) \
  X(SQLNumResultCols, R) \
  X(SQLPrepare, R) \
  X(SQLRowCount, R) \
  X(SQLTransact, R) \
  X(SQLSetParam, S) \
  X(SQLColumns, R) \
  X(SQLGetData, R) \
  X(SQLGetFunctions, R) \
  X(SQLGetInfo, R) \
  X(SQLParamData, R) \
  X(SQLPutData, R) \
  X(SQLSetConnectOption, R) \
  X(SQLSetStmtOption, R) \
  X(SQLTables, R) \
  X(SQLDataSources, L) \
  X(SQLExtendedFetch, R) \
  X(SQLMoreResults, R) \
  X(SQLProcedureColumns, R) \
  X(SQLBindParameter, B) \
  X(SQLDriverConnect, R) \
  X(SQLGetConnectAttr, S)

// The type of an entry point: the standard's prototype, as the system's
// headers declare it (only its type is taken; nothing is linked).
#define GX_ODBC_ENTRY_TYPE(name) decltype(&::name)

constexpr bool GXOdbcOk(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }
