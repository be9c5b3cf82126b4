// The schema version SQLite counts (PRAGMA schema_version), read through a
// driver family's ODBC entry points on a statement the connection keeps for
// it: a statement prepared before a schema change describes the columns of
// its preparation, so a kept one is checked against this number.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

#include "driver_kit/odbc_library.h"

// The version, or -1 when it cannot be read. `*statement` is prepared on
// the first call and kept for the next; the caller frees it with the
// connection and lets one caller at a time use it.
template <class Vector>
int64_t GXOdbcSchemaVersion(const Vector* v, SQLHDBC hdbc, SQLHSTMT* statement) {
  if (!v || !hdbc) return -1;
  if (*statement == SQL_NULL_HSTMT) {
    SQLHSTMT made = SQL_NULL_HSTMT;
    if (!GXOdbcOk(v->SQLAllocStmt(hdbc, &made))) return -1;
    if (!GXOdbcOk(v->SQLPrepare(made, (SQLCHAR*)"PRAGMA schema_version", SQL_NTS))) {
      v->SQLFreeStmt(made, SQL_DROP);
      return -1;
    }
    *statement = made;
  }
  SQLBIGINT version = -1;
  SQLLEN length = 0;
  if (!GXOdbcOk(v->SQLExecute(*statement)) || !GXOdbcOk(v->SQLFetch(*statement)) ||
      !GXOdbcOk(v->SQLGetData(*statement, 1, SQL_C_SBIGINT, &version, sizeof version, &length)) ||
      length == SQL_NULL_DATA)
    version = -1;
  v->SQLFreeStmt(*statement, SQL_CLOSE);
  return version;
}
