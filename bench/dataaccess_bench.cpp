// Classic data access: 100,000 rows of a SQLite table (an integer, a text and
// a double per row) read through the front end's wrappers (ExecuteQuery, then
// FetchNext and GetValueByOrd for every column) beside the same rows read
// from the SQLite test driver's own connection and result set, in the same
// run.
//
//   BM_QueryAndRead/<reader>  ExecuteQuery and every row
//   BM_Read/<reader>          every row of a result set already executed
//                             (MoveTo(1) first): the wrappers' guard per call
//
// and over the path the demo takes, the classic ODBC driver on unixODBC and
// the SQLite ODBC driver (bench/odbc_rows.h, odbc_bench's fixture):
//   BM_QueryAndReadOdbc/wrappers  ExecuteQuery through the front end's wrapper
//                                 and the driver, every row, three values each
//   BM_QueryAndReadOdbc/raw       the same SELECT by raw unixODBC calls
//
// Read items_per_second as rows per second; the wrapper/driver ratio of each
// pair is the figure of interest.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data_conn.h"
#include "data_module.h"
#include "gx/value.h"
#include "query.h"
#include "odbc_rows.h"
#include "rows_database.h"
#include "sqlite_module.h"

namespace {

constexpr int kRows = 100000;

struct Fixture {
  Fixture() {
    const std::string& file = rows.file;
    props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DB", file.c_str());
    module = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    driver = GXPtr<IGXModuleData>::Adopt(new gx::testdriver::GXTestSqliteModuleOf<gx::testdriver::InitKind::Plain>);
    wrapper = GXPtr<IGXDataConn>::Adopt(GXDataConn::Make(module.get(), driver.get(), 1, props.get()));
    wrapper->ReserveResource(0, nullptr);  // both read over one open database connection
    driver->CreateConn(0, 1, props.get(), physical.put());
    query = GXPtr<IGXQuery>::Adopt(GXQuery::Make(module.get()));
    query->SetSQL("SELECT id, name, amount FROM rows");
  }
  IGXDataConn* Conn(bool throughWrappers) const { return throughWrappers ? wrapper.get() : physical.get(); }

  BenchRowsDatabase rows{"dataaccess_bench"};
  GXPtr<IGXValList> props;
  GXPtr<GXDataModule> module;
  GXPtr<IGXModuleData> driver;
  GXPtr<IGXDataConn> wrapper, physical;
  GXPtr<IGXQuery> query;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

// Reads every row from the current one on; returns the rows read.
long ReadAll(IGXResultSet* rs) {
  long sum = 0;
  const long rows = BenchReadRows<64>(rs, &sum);
  benchmark::DoNotOptimize(sum);
  return rows;
}

void BM_QueryAndRead(benchmark::State& state) {
  IGXDataConn* conn = Data().Conn(state.range(0) != 0);
  for (auto _ : state) {
    GXPtr<IGXResultSet> rs;
    if (conn->ExecuteQuery(0, Data().query.get(), nullptr, nullptr, rs.put()) != GX_OK) abort();
    if (ReadAll(rs.get()) != kRows) abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetLabel(state.range(0) ? "wrappers" : "driver");
}

void BM_Read(benchmark::State& state) {
  IGXDataConn* conn = Data().Conn(state.range(0) != 0);
  GXPtr<IGXResultSet> rs;
  if (conn->ExecuteQuery(0, Data().query.get(), nullptr, nullptr, rs.put()) != GX_OK) abort();
  for (auto _ : state) {
    rs->MoveTo(1);
    if (ReadAll(rs.get()) != kRows) abort();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetLabel(state.range(0) ? "wrappers" : "driver");
}

void BM_QueryAndReadOdbc(benchmark::State& state) {
  const bool wrappers = state.range(0) != 0;
  odbcrows::Fixture& f = odbcrows::F();
  std::unique_ptr<odbcrows::RawConnection> raw;
  if (!wrappers) raw = std::make_unique<odbcrows::RawConnection>();
  for (auto _ : state) {
    const long rows = wrappers ? odbcrows::ReadAllFrontend(f.wrapper.get(), f.query.get(), nullptr) : raw->ReadAll();
    if (rows != odbcrows::kRows) {
      state.SkipWithError("row count");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * odbcrows::kRows);
  state.SetLabel(wrappers ? "wrappers" : "raw");
}

BENCHMARK(BM_QueryAndRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryAndReadOdbc)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
