// The peer of a driver's cached connect: unixODBC's own pooling, one connect and
// disconnect per iteration on a data source named by a connection string. The
// caller sets ODBCSYSINI/ODBCINI (its fixture) before the first use.
#pragma once

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>

// One pooled environment a process: pooling is chosen before the environment exists.
inline SQLHENV PooledOdbcEnvironment() {
  static SQLHENV env = [] {
    SQLSetEnvAttr(SQL_NULL_HENV, SQL_ATTR_CONNECTION_POOLING, (SQLPOINTER)SQL_CP_ONE_PER_DRIVER, 0);
    SQLHENV e = SQL_NULL_HENV;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e);
    SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, (SQLPOINTER)SQL_OV_ODBC3, 0);
    return e;
  }();
  return env;
}

inline void RunPooledConnects(benchmark::State& state, const char* connectText) {
  SQLHENV env = PooledOdbcEnvironment();
  for (auto _ : state) {
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    SQLCHAR out[256];
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, (SQLCHAR*)connectText, SQL_NTS, out, sizeof out, &length,
                                        SQL_DRIVER_NOPROMPT)))
      state.SkipWithError("SQLDriverConnect");
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  }
  state.SetItemsProcessed(state.iterations());
}
