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
#include "odbc_rows.h"
#include "query.h"

namespace {

using odbcrows::F;
using odbcrows::Fixture;
using odbcrows::kRows;
using odbcrows::ReadAllFrontend;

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
  const odbcrows::RawConnection raw;
  for (auto _ : state)
    if (raw.ReadAll() != kRows) state.SkipWithError("row count");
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
