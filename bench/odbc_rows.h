// The ODBC driver's rows benchmark, shared by odbc_bench and dataaccess_bench:
// 100,000 rows (an integer, a VARCHAR and a double) of a SQLite file behind
// the SQLite ODBC driver and unixODBC, the classic ODBC driver initialised on
// it with the front end's connection wrapper, and one pass over the rows each
// way: through the wrapper and the driver (ExecuteQuery, FetchNext, three
// values a row) and by raw calls (SQLExecDirect, SQLBindCol, SQLFetch).
#pragma once

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <string>

#include "data_conn.h"
#include "data_module.h"
#include "driver_bench_setup.h"
#include "gx/value.h"
#include "odbc_module.h"
#include "query.h"

namespace odbcrows {

constexpr int kRows = 100000;

struct Fixture {
  Fixture() {
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/bench.db").c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE rows (id INTEGER, name VARCHAR(20), amount DOUBLE);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                 " INSERT INTO rows SELECT i, 'name ' || i, i * 0.5 FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    benchsetup::WriteOdbcFiles(dir, "[ODBC]\nPooling = Yes\n\n" + benchsetup::SqliteOdbcDriver("CPTimeout = 120\n"),
                               benchsetup::SqliteDataSource("books", dir + "/bench.db"));
    benchsetup::StartContext(dir, benchsetup::ClassicOdbcDriverSection(), &context, &events);
    driver = GXPtr<GXDSODBCModule>::Adopt(new GXDSODBCModule);
    driver->Init(context.get());
    props = benchsetup::Props({{"DSN", "books"}});
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    wrapper = GXPtr<IGXDataConn>::Adopt(GXDataConn::Make(front.get(), driver.get(), 1, props.get()));
    query = GXPtr<IGXQuery>::Adopt(GXQuery::Make(front.get()));
    query->SetSQL("SELECT id, name, amount FROM rows");
  }
  ~Fixture() { benchsetup::RemoveDir(dir); }
  std::string dir = benchsetup::MakeDir("odbc_bench");
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXDSODBCModule> driver;
  GXPtr<GXDataModule> front;
  GXPtr<IGXValList> props;
  GXPtr<IGXDataConn> wrapper;
  GXPtr<IGXQuery> query;
};

inline Fixture& F() {
  static Fixture* f = new Fixture;
  return *f;
}

// One pass over the rows, each side in a function of its own, so that
// bench/odbc_instructions can count the instructions of the passes alone.
__attribute__((noinline)) inline long ReadAllFrontend(IGXDataConn* conn, IGXQuery* query, IGXValList* rowProps) {
  GXPtr<IGXResultSet> rs;
  if (conn->ExecuteQuery(0, query, nullptr, rowProps, rs.put()) != GX_OK) return -1;
  unsigned long id = 0;
  double amount = 0;
  char name[32];
  long rows = 0;
  for (HRESULT hr = GX_OK; hr == GX_OK; hr = rs->FetchNext()) {
    rs->GetValueByOrd(1, reinterpret_cast<char*>(&id), sizeof id);
    rs->GetValueByOrd(2, name, sizeof name);
    rs->GetValueByOrd(3, reinterpret_cast<char*>(&amount), sizeof amount);
    ++rows;
  }
  benchmark::DoNotOptimize(id);
  benchmark::DoNotOptimize(amount);
  return rows;
}

__attribute__((noinline)) inline long ReadAllRaw(const odbc_vector_t* odbc, SQLHDBC dbc) {
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  odbc->SQLAllocStmt(dbc, &stmt);
  odbc->SQLExecDirect(stmt, (SQLCHAR*)"SELECT id, name, amount FROM rows", SQL_NTS);
  SQLINTEGER id = 0;
  char name[32];
  double amount = 0;
  SQLLEN l1 = 0, l2 = 0, l3 = 0;
  odbc->SQLBindCol(stmt, 1, SQL_C_LONG, &id, sizeof id, &l1);
  odbc->SQLBindCol(stmt, 2, SQL_C_CHAR, name, sizeof name, &l2);
  odbc->SQLBindCol(stmt, 3, SQL_C_DOUBLE, &amount, sizeof amount, &l3);
  long rows = 0;
  while (GXOdbcOk(odbc->SQLFetch(stmt))) ++rows;
  odbc->SQLFreeStmt(stmt, SQL_DROP);
  benchmark::DoNotOptimize(id);
  benchmark::DoNotOptimize(amount);
  return rows;
}

// A raw unixODBC connection to the fixture's data source, on the driver's
// own environment.
class RawConnection {
 public:
  RawConnection() : m_odbc(F().driver->Vector(0)) {
    F().driver->ValidateODBCEnvironment(0);
    m_odbc->SQLAllocConnect(F().driver->Environment(0), &m_dbc);
    m_odbc->SQLConnect(m_dbc, (SQLCHAR*)"books", SQL_NTS, (SQLCHAR*)"", SQL_NTS, (SQLCHAR*)"", SQL_NTS);
  }
  ~RawConnection() {
    m_odbc->SQLDisconnect(m_dbc);
    m_odbc->SQLFreeConnect(m_dbc);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  long ReadAll() const { return ReadAllRaw(m_odbc, m_dbc); }

 private:
  const odbc_vector_t* m_odbc;
  SQLHDBC m_dbc = SQL_NULL_HDBC;
};

}  // namespace odbcrows
