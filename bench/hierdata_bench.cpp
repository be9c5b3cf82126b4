// Hierarchical queries: 100 parents with 10 children each, walked through
// libhierdata over the SQLite test driver (one parent query, one child query
// per parent row, every value read) beside the same 101 queries run with
// SQLite prepared statements in a loop (the child statement bound and reset
// per parent), in the same run.
//
//   BM_Walk/hierdata   Execute, then every parent and child row
//   BM_Walk/sqlite     the same rows with sqlite3_step
// and over the path the demo takes: the same query through libhierdata on the
// front end's connection of the ODBC driver over unixODBC and the SQLite ODBC
// driver, beside the same 101 queries as raw unixODBC calls (the child
// statement prepared once, its parameter bound, executed per parent):
//   BM_WalkOdbc/hierdata, BM_WalkOdbc/raw
//
// Read items_per_second as trees walked per second; the ratio of the pair is
// the figure of interest.
#include <benchmark/benchmark.h>

#include "data_conn.h"
#include "driver_bench_setup.h"
#include "hier_database.h"
#include "odbc_module.h"

namespace {

BenchHierData& Data() {
  static BenchHierData data;
  return data;
}

[[gnu::noinline]] long WalkSqlite(sqlite3* db) {
  sqlite3_stmt *parents = nullptr, *children = nullptr;
  sqlite3_prepare_v2(db, "SELECT * FROM parents ORDER BY id", -1, &parents, nullptr);
  sqlite3_prepare_v2(db, "SELECT * FROM children WHERE parent_id = ? ORDER BY name", -1, &children, nullptr);
  long rows = 0, sum = 0;
  while (sqlite3_step(parents) == SQLITE_ROW) {
    sum += sqlite3_column_text(parents, 1)[0];
    sqlite3_bind_int(children, 1, sqlite3_column_int(parents, 0));
    while (sqlite3_step(children) == SQLITE_ROW) {
      sum += sqlite3_column_text(children, 1)[0];
      sum += static_cast<long>(sqlite3_column_double(children, 2));
      ++rows;
    }
    sqlite3_reset(children);
  }
  sqlite3_finalize(children);
  sqlite3_finalize(parents);
  benchmark::DoNotOptimize(sum);
  return rows;
}

void BM_Walk(benchmark::State& state) {
  const bool hier = state.range(0) != 0;
  for (auto _ : state) {
    const long rows = hier ? WalkHier(Data().hq.get()) : WalkSqlite(Data().db);
    if (rows != kParents * kChildren) abort();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(hier ? "hierdata" : "sqlite");
}

BENCHMARK(BM_Walk)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The same rows behind the ODBC driver, as the demo reaches its database.
struct OdbcHier {
  OdbcHier() {
    sqlite3_close(BenchHierFill(file, "VARCHAR(40)"));
    benchsetup::WriteOdbcFiles(dir, benchsetup::SqliteOdbcDriver(), benchsetup::SqliteDataSource("hier", file));
    benchsetup::StartContext(dir, benchsetup::ClassicOdbcDriverSection(), &context, &events);
    eval = GXPtr<GXEvalModule>::Adopt(new GXEvalModule);
    eval->Init(context.get());
    datap = GXPtr<GXDataPModule>::Adopt(new GXDataPModule);
    datap->Init(context.get());
    driver = GXPtr<GXDSODBCModule>::Adopt(new GXDSODBCModule);
    driver->Init(context.get());
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    props = benchsetup::Props({{"DSN", "hier"}});
    conn = GXPtr<IGXDataConn>::Adopt(GXDataConn::Make(front.get(), driver.get(), 1, props.get()));
    hq = BenchHierQuery(datap.get(), front.get(), conn.get());
  }
  ~OdbcHier() { benchsetup::RemoveDir(dir); }
  std::string dir = benchsetup::MakeDir("hierdata_bench");
  std::string file = dir + "/bench.db";
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXEvalModule> eval;
  GXPtr<GXDataPModule> datap;
  GXPtr<GXDSODBCModule> driver;
  GXPtr<GXDataModule> front;
  GXPtr<IGXValList> props;
  GXPtr<IGXDataConn> conn;
  GXPtr<IGXHierQuery> hq;
};

OdbcHier& Odbc() {
  static OdbcHier* data = new OdbcHier;  // for the whole run
  return *data;
}

[[gnu::noinline]] long WalkRawOdbc(const odbc_vector_t* odbc, SQLHDBC dbc) {
  SQLHSTMT parents = SQL_NULL_HSTMT, children = SQL_NULL_HSTMT;
  odbc->SQLAllocStmt(dbc, &parents);
  odbc->SQLAllocStmt(dbc, &children);
  SQLINTEGER parentId = 0;
  char parentName[64], childName[64];
  double amount = 0;
  SQLLEN l1 = 0, l2 = 0, l3 = 0, l4 = 0, lp = 0;
  odbc->SQLPrepare(children, (SQLCHAR*)"SELECT * FROM children WHERE parent_id = ? ORDER BY name", SQL_NTS);
  odbc->SQLBindParameter(children, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 0, 0, &parentId, 0, &lp);
  odbc->SQLBindCol(children, 2, SQL_C_CHAR, childName, sizeof childName, &l3);
  odbc->SQLBindCol(children, 3, SQL_C_DOUBLE, &amount, sizeof amount, &l4);
  odbc->SQLExecDirect(parents, (SQLCHAR*)"SELECT * FROM parents ORDER BY id", SQL_NTS);
  odbc->SQLBindCol(parents, 1, SQL_C_LONG, &parentId, sizeof parentId, &l1);
  odbc->SQLBindCol(parents, 2, SQL_C_CHAR, parentName, sizeof parentName, &l2);
  long rows = 0, sum = 0;
  while (GXOdbcOk(odbc->SQLFetch(parents))) {
    sum += parentName[0];
    if (!GXOdbcOk(odbc->SQLExecute(children))) abort();
    while (GXOdbcOk(odbc->SQLFetch(children))) {
      sum += childName[0] + static_cast<long>(amount);
      ++rows;
    }
    odbc->SQLFreeStmt(children, SQL_CLOSE);
  }
  odbc->SQLFreeStmt(children, SQL_DROP);
  odbc->SQLFreeStmt(parents, SQL_DROP);
  benchmark::DoNotOptimize(sum);
  return rows;
}

void BM_WalkOdbc(benchmark::State& state) {
  OdbcHier& f = Odbc();
  const bool hier = state.range(0) != 0;
  SQLHDBC dbc = SQL_NULL_HDBC;
  const odbc_vector_t* odbc = f.driver->Vector(0);
  if (!hier) {
    f.driver->ValidateODBCEnvironment(0);
    odbc->SQLAllocConnect(f.driver->Environment(0), &dbc);
    odbc->SQLConnect(dbc, (SQLCHAR*)"hier", SQL_NTS, (SQLCHAR*)"", SQL_NTS, (SQLCHAR*)"", SQL_NTS);
  }
  for (auto _ : state) {
    const long rows = hier ? WalkHier(f.hq.get()) : WalkRawOdbc(odbc, dbc);
    if (rows != kParents * kChildren) abort();
  }
  if (!hier) {
    odbc->SQLDisconnect(dbc);
    odbc->SQLFreeConnect(dbc);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(hier ? "hierdata" : "raw");
}

BENCHMARK(BM_WalkOdbc)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
