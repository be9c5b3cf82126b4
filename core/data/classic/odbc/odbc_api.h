// The ODBC calls the driver makes, as pointers resolved by name in a library
// loaded at run time (a driver manager or a CLI library). Types and codes are
// the standard's, from the system's <sql.h> and <sqlext.h>; the driver never
// links against an ODBC library.
#pragma once

#include "driver_kit/odbc_library.h"

// Every entry point of a driver library, in the order of its record, with how
// a library without it is treated (GXOdbcNeed of driver_kit/odbc_library.h).
#define GX_ODBC_ENTRIES(X) \
  X(SQLAllocConnect, Required) \
  X(SQLAllocEnv, Required) \
  X(SQLAllocStmt, Required) \
  X(SQLBindCol, Required) \
  X(SQLColAttributes, Required) \
  X(SQLConnect, Required) \
  X(SQLDescribeCol, Required) \
  X(SQLDisconnect, Required) \
  X(SQLError, Required) \
  X(SQLExecDirect, Required) \
  X(SQLExecute, Required) \
  X(SQLFetch, Required) \
  X(SQLFreeConnect, Required) \
  X(SQLFreeEnv, Required) \
  X(SQLFreeStmt, Required) \
  X(SQLNumResultCols, Required) \
  X(SQLPrepare, Required) \
  X(SQLRowCount, Required) \
  X(SQLTransact, Required) \
  X(SQLSetParam, Silent) \
  X(SQLColumns, Required) \
  X(SQLGetData, Required) \
  X(SQLGetFunctions, Required) \
  X(SQLGetInfo, Required) \
  X(SQLParamData, Required) \
  X(SQLPutData, Required) \
  X(SQLSetConnectOption, Required) \
  X(SQLSetStmtOption, Required) \
  X(SQLTables, Required) \
  X(SQLDataSources, Logged) \
  X(SQLExtendedFetch, Required) \
  X(SQLMoreResults, Required) \
  X(SQLProcedureColumns, Required) \
  X(SQLBindParameter, UnlessSetParam) \
  X(SQLDriverConnect, Required) \
  X(SQLGetConnectAttr, Silent)
