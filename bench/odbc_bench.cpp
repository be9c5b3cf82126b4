// The ODBC driver on SQLite through unixODBC, in one run:
//   BM_Rows/frontend/<fetch size>/<buffering>  100,000 rows through libdataaccess's
//       connection wrapper and this driver (ExecuteQuery, FetchNext, three values a row)
//   BM_Rows/raw        the same SELECT with raw calls: SQLExecDirect, SQLBindCol, SQLFetch
//   BM_Connect/cached  CreateConn + Release of a cached connection
//   BM_Connect/pooled  SQLDriverConnect + SQLDisconnect with unixODBC's pooling
// Read items_per_second as rows (or connects) per second; buffer_bytes is the
// result set's row buffer at its largest (values and their lengths).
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
#include "odbc_pooled_connect.h"
#include "odbc_result_set.h"
#include "query.h"

namespace {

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

Fixture& F() {
  static Fixture* f = new Fixture;
  return *f;
}

// One pass over the rows, each side in a function of its own, so that
// bench/odbc_instructions can count the instructions of the passes alone.
__attribute__((noinline)) long ReadAllFrontend(IGXDataConn* conn, IGXQuery* query, IGXValList* rowProps) {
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

__attribute__((noinline)) long ReadAllRaw(const odbc_vector_t* odbc, SQLHDBC dbc) {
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

void BM_RowsFrontend(benchmark::State& state) {
  Fixture& f = F();
  auto rowProps = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(rowProps.get(), "RS_BUFFERING", state.range(1) ? "TRUE" : "FALSE");
  GXSetValListInt(rowProps.get(), "RS_FETCH_SIZE", static_cast<int32_t>(state.range(0)));
  GXSetValListInt(rowProps.get(), "RS_MAX_ROWS", kRows);
  GXSetValListInt(rowProps.get(), "RS_MAX_SIZE", 64 << 20);
  unsigned long bufferBytes = 0;
  for (auto _ : state) {
    const long rows = ReadAllFrontend(f.wrapper.get(), f.query.get(), rowProps.get());
    if (rows < 0) {
      state.SkipWithError("ExecuteQuery failed");
      return;
    }
    if (rows != kRows) state.SkipWithError("row count");
  }
  // The row buffer of one result set of these settings.
  GXPtr<IGXResultSet> probe;
  GXPtr<IGXDataConn> physical;
  f.driver->CreateConn(0, 1, f.props.get(), physical.put());
  if (physical && physical->ExecuteQuery(0, f.query.get(), nullptr, rowProps.get(), probe.put()) == GX_OK) {
    while (probe->FetchNext() == GX_OK) {
    }
    auto* rs = static_cast<GXDSODBCResultSet*>(probe.get());
    bufferBytes = static_cast<unsigned long>(rs->BufferBytes());  // 8 + 24 + 8 bytes and 3 lengths a row
  }
  state.counters["buffer_bytes"] = static_cast<double>(bufferBytes);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowsFrontend)->Name("BM_Rows/frontend")->ArgsProduct({{1, 25, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_RowsRaw(benchmark::State& state) {
  Fixture& f = F();
  const odbc_vector_t* odbc = f.driver->Vector(0);
  f.driver->ValidateODBCEnvironment(0);
  SQLHDBC dbc = SQL_NULL_HDBC;
  odbc->SQLAllocConnect(f.driver->Environment(0), &dbc);
  odbc->SQLConnect(dbc, (SQLCHAR*)"books", SQL_NTS, (SQLCHAR*)"", SQL_NTS, (SQLCHAR*)"", SQL_NTS);
  for (auto _ : state)
    if (ReadAllRaw(odbc, dbc) != kRows) state.SkipWithError("row count");
  odbc->SQLDisconnect(dbc);
  odbc->SQLFreeConnect(dbc);
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_RowsRaw)->Name("BM_Rows/raw")->Unit(benchmark::kMillisecond);

void BM_ConnectCached(benchmark::State& state) {
  Fixture& f = F();
  benchsetup::RunConnects(state, [&] {
    GXPtr<IGXDataConn> conn;
    return f.driver->CreateConn(0, 1, f.props.get(), conn.put()) == GX_OK;
  });
}
BENCHMARK(BM_ConnectCached)->Name("BM_Connect/cached")->Threads(16)->UseRealTime();

void BM_ConnectPooled(benchmark::State& state) {
  F();
  RunPooledConnects(state, "DSN=books");
}
BENCHMARK(BM_ConnectPooled)->Name("BM_Connect/pooled")->Threads(16)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
