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
// Read items_per_second as rows per second; the wrapper/driver ratio of each
// pair is the figure of interest.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "data_conn.h"
#include "data_module.h"
#include "gx/value.h"
#include "query.h"
#include "sqlite_module.h"

namespace {

constexpr int kRows = 100000;

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dataaccess_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    const std::string file = dir + "/bench.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE rows (id INTEGER, name TEXT, amount REAL);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                 " INSERT INTO rows SELECT i, 'name ' || i, i * 0.5 FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);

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
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  IGXDataConn* Conn(bool throughWrappers) const { return throughWrappers ? wrapper.get() : physical.get(); }

  std::string dir;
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
[[gnu::noinline]] long ReadAll(IGXResultSet* rs) {
  char buffer[64];
  long rows = 0, sum = 0;
  do {
    for (unsigned long ordinal = 1; ordinal <= 3; ++ordinal) {
      if (rs->GetValueByOrd(ordinal, buffer, sizeof buffer) != GX_OK) abort();
      sum += buffer[0];
    }
    ++rows;
  } while (rs->FetchNext() == GX_OK);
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

BENCHMARK(BM_QueryAndRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
