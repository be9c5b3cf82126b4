// The ODBC 2 calls of the JDBC-style ODBC driver, resolved by name in the
// driver manager or CLI library each served driver configures (the kit's
// loader, driver_kit/odbc_library.h). Every call of the module and its
// objects goes through the record of the object's driver.
#pragma once

#include "driver_kit/odbc_library.h"

// In the record's order; a library without SQLColAttributes is still taken
// (logged), one without any other is refused.
#define GX_ODBC2_ENTRIES(X)        \
  X(SQLAllocConnect, Required)     \
  X(SQLAllocEnv, Required)         \
  X(SQLAllocStmt, Required)        \
  X(SQLBindCol, Required)          \
  X(SQLCancel, Required)           \
  X(SQLColAttributes, Logged)      \
  X(SQLConnect, Required)          \
  X(SQLDescribeCol, Required)      \
  X(SQLDisconnect, Required)       \
  X(SQLError, Required)            \
  X(SQLExecDirect, Required)       \
  X(SQLExecute, Required)          \
  X(SQLFetch, Required)            \
  X(SQLFreeConnect, Required)      \
  X(SQLFreeEnv, Required)          \
  X(SQLFreeStmt, Required)         \
  X(SQLGetCursorName, Required)    \
  X(SQLNumResultCols, Required)    \
  X(SQLPrepare, Required)          \
  X(SQLRowCount, Required)         \
  X(SQLSetCursorName, Required)    \
  X(SQLTransact, Required)         \
  X(SQLColumns, Required)          \
  X(SQLGetData, Required)          \
  X(SQLGetFunctions, Required)     \
  X(SQLGetInfo, Required)          \
  X(SQLGetTypeInfo, Required)      \
  X(SQLParamData, Required)        \
  X(SQLPutData, Required)          \
  X(SQLSetConnectOption, Required) \
  X(SQLSetStmtOption, Required)    \
  X(SQLSpecialColumns, Required)   \
  X(SQLStatistics, Required)       \
  X(SQLTables, Required)           \
  X(SQLDataSources, Required)      \
  X(SQLColumnPrivileges, Required) \
  X(SQLExtendedFetch, Required)    \
  X(SQLForeignKeys, Required)      \
  X(SQLMoreResults, Required)      \
  X(SQLParamOptions, Required)     \
  X(SQLPrimaryKeys, Required)      \
  X(SQLProcedureColumns, Required) \
  X(SQLProcedures, Required)       \
  X(SQLTablePrivileges, Required)  \
  X(SQLBindParameter, Required)    \
  X(SQLDriverConnect, Required)    \
  X(SQLGetConnectAttr, Silent)

struct odbc2_vector_t : GXOdbcLibrary {
  GX_ODBC_RECORD(GX_ODBC2_ENTRIES)
};

using GXODBC2Libraries = GXOdbcLibrarySet<odbc2_vector_t>;
