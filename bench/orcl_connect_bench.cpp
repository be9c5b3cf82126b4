// The Oracle driver's connects, in one run:
//   BM_Cached/oracle  a cached connection handed out and given back through
//                     the front end's connection wrapper (GetDriver: the
//                     wrapper asks the driver's CreateConn, the connection
//                     goes back to the cache at once), 1 and 16 threads
//   BM_Cached/odbc    the same through the ODBC driver over SQLite (the same
//                     cache kit)
//   BM_Logon/oracle   CreateConn with flag 1 (a new logon each time) and its
//                     release (the connection closed, the free limit being
//                     reached), beside
//   BM_Logon/raw      olog, ocon and ologof on libgxoci
// Read items_per_second as connects per second.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <string>

#include "data_conn.h"
#include "data_module.h"
#include "driver_bench_setup.h"
#include "gx/value.h"
#include "odbc_module.h"
#include "orcl_module.h"

namespace {

struct Fixture {
  Fixture() {
    benchsetup::MakeOciDatabase(dir);
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/books.db").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (a INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    benchsetup::WriteOdbcFiles(dir, benchsetup::SqliteOdbcDriver(),
                               benchsetup::SqliteDataSource("books", dir + "/books.db"));
    benchsetup::StartContext(dir, benchsetup::ClassicOdbcDriverSection(), &context, &events);
    oracle = GXPtr<GXDSORCLModule>::Adopt(new GXDSORCLModule);
    oracle->Init(context.get());
    odbc = GXPtr<GXDSODBCModule>::Adopt(new GXDSODBCModule);
    odbc->Init(context.get());
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    oracleProps = benchsetup::Props({{"DSN", "bench"}, {"DB", "bench"}, {"USER", "bench"}, {"PSWD", "bench"}});
    // The same texts as the Oracle connect's.
    odbcProps = benchsetup::Props({{"DSN", "books"}, {"DB", "bench"}, {"USER", "bench"}, {"PSWD", "bench"}});
  }
  std::string dir = benchsetup::MakeDir("orcl_connect_bench");
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXDSORCLModule> oracle;
  GXPtr<GXDSODBCModule> odbc;
  GXPtr<GXDataModule> front;
  GXPtr<IGXValList> oracleProps, odbcProps;
};

Fixture& F() {
  static Fixture* f = new Fixture;
  return *f;
}

void BM_Cached(benchmark::State& state) {
  Fixture& f = F();
  const bool oracle = state.range(0) != 0;
  // Each thread's own logical connection, as each request has its own.
  GXPtr<IGXDataConn> wrapper = GXPtr<IGXDataConn>::Adopt(
      oracle ? GXDataConn::Make(f.front.get(), f.oracle.get(), 16, f.oracleProps.get())
             : GXDataConn::Make(f.front.get(), f.odbc.get(), 1, f.odbcProps.get()));
  unsigned long warm = 0;
  wrapper->GetDriver(&warm);  // the thread's first connect opens its connection
  for (auto _ : state) {
    unsigned long driver = 0;
    if (wrapper->GetDriver(&driver) != GX_OK) {
      state.SkipWithError("GetDriver");
      return;
    }
    benchmark::DoNotOptimize(driver);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Cached)->Name("BM_Cached/oracle")->Arg(1)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(BM_Cached)->Name("BM_Cached/odbc")->Arg(0)->Threads(1)->Threads(16)->UseRealTime();

void BM_LogonDriver(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) {
    GXPtr<IGXDataConn> conn;
    if (f.oracle->CreateConn(0x1, 16, f.oracleProps.get(), conn.put()) != GX_OK) {
      state.SkipWithError("CreateConn");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogonDriver)->Name("BM_Logon/oracle")->UseRealTime()->MinTime(1.0);

void BM_LogonRaw(benchmark::State& state) {
  F();
  for (auto _ : state) {
    lda_def lda{};
    hda_def hda{};
    if (olog(&lda, &hda, "bench", -1, "bench", -1, "bench", -1, 0) != 0) {
      state.SkipWithError("olog");
      return;
    }
    ocon(&lda);
    ologof(&lda);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LogonRaw)->Name("BM_Logon/raw")->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
