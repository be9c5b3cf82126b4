// The Oracle driver's fetches, in one run, over one SQLite file of 100,000
// rows of five columns (NUMBER, VARCHAR2(20), NUMBER(10,2), DATE,
// VARCHAR2(40)):
//   BM_Fetch/oracle/<fetch size>/<buffering>  through libdataaccess's
//       connection wrapper and the Oracle driver on libgxoci: ExecuteQuery,
//       FetchNext, the five values of every row (GetValueByOrd)
//   BM_Fetch/raw/<fetch size>  the same SELECT with libgxoci's own calls:
//       oparse, odefin into blocks of the same size, ofen, the same five
//       values taken from the blocks (the date as a date record)
//   BM_Fetch/odbc/<fetch size>/<buffering>  the same through the ODBC driver
//       over unixODBC and the SQLite ODBC driver on the same file
// Read items_per_second as rows per second; buffer_bytes is the result set's
// row buffer at its largest, peak_rss_kb the process's peak resident size.
// bench/orcl_instructions counts the passes' instructions.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fetch_pass.h"
#include "gxoci_test.h"
#include "orcl_module.h"
#include "orcl_result_set.h"
#include "orcl_values.h"

namespace {

constexpr int kRows = kFetchRows;
constexpr const char* kSelect = kFetchSelect;

struct Fixture : FetchBench {
  Fixture() : FetchBench("orcl_fetch_bench") {
    MakeRows(dir + "/bench.db",
             "CREATE TABLE rows (id NUMBER(10), name VARCHAR2(20), amount NUMBER(10,2), placed DATE, note VARCHAR2(40))");
    if (gxoci_test::add_user(dir + "/bench.db", "bench", "bench") != 0) abort();
    std::ofstream(dir + "/aliases.conf") << "bench = bench.db\n";
    setenv("GXOCI_CONFIG", (dir + "/aliases.conf").c_str(), 1);
    StartFront(dir + "/bench.db");
    oracle = GXPtr<GXDSORCLModule>::Adopt(new GXDSORCLModule);
    oracle->Init(context.get());
    oracleProps = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(oracleProps.get(), "DSN", "bench");
    GXSetValListString(oracleProps.get(), "DB", "bench");
    GXSetValListString(oracleProps.get(), "USER", "bench");
    GXSetValListString(oracleProps.get(), "PSWD", "bench");
    oracleConn = GXPtr<IGXDataConn>::Adopt(GXDataConn::Make(front.get(), oracle.get(), 16, oracleProps.get()));
    Warm(oracle.get(), 16, oracleProps.get());
  }
  GXPtr<GXDSORCLModule> oracle;
  GXPtr<IGXValList> oracleProps;
  GXPtr<IGXDataConn> oracleConn;
};

Fixture& F() {
  static Fixture* f = new Fixture;
  return *f;
}


// The blocks as the driver sizes them: describe sizes, 8 bytes a number,
// 7 a date, texts one more than their width.
__attribute__((noinline)) long ReadAllRaw(lda_def* lda, int fetchSize) {
  cda_def cda{};
  if (oopen(&cda, lda, nullptr, -1, -1, nullptr, -1) != 0) return -1;
  if (oparse(&cda, kSelect, -1, 1, 1) != 0) return -1;
  const int32_t sizes[] = {8, 21, 8, 7, 41};
  const int32_t types[] = {GXOCI_FLOAT, GXOCI_VARCHAR2, GXOCI_FLOAT, GXOCI_DATE, GXOCI_VARCHAR2};
  std::vector<std::vector<uint8_t>> data(5);
  std::vector<std::vector<uint16_t>> lengths(5);
  std::vector<std::vector<int16_t>> indicators(5);
  for (int c = 0; c < 5; ++c) {
    data[c].assign(static_cast<size_t>(sizes[c]) * fetchSize, 0);
    lengths[c].assign(fetchSize, 0);
    indicators[c].assign(fetchSize, 0);
    if (odefin(&cda, c + 1, data[c].data(), sizes[c], types[c], 0, indicators[c].data(), nullptr, 0, 0,
               lengths[c].data(), nullptr) != 0)
      return -1;
  }
  if (oexec(&cda) != 0) return -1;
  FetchRow row;
  long rows = 0;
  uint32_t fetched = 0;
  for (;;) {
    ofen(&cda, fetchSize);
    if (cda.rc != 0 && cda.rc != GXOCI_NO_DATA) return -1;
    const uint32_t got = cda.rows_processed - fetched;
    fetched = cda.rows_processed;
    for (uint32_t r = 0; r < got; ++r) {
      double id;
      std::memcpy(&id, data[0].data() + r * 8, 8);
      row.id = static_cast<int32_t>(id);
      const size_t n = std::min<size_t>(lengths[1][r], sizeof row.name - 1);
      std::memcpy(row.name, data[1].data() + r * 21, n);
      row.name[n] = 0;
      std::memcpy(&row.amount, data[2].data() + r * 8, 8);
      row.placed = GXORCLDateToDateTime(data[3].data() + r * 7);
      const size_t m = std::min<size_t>(lengths[4][r], sizeof row.note - 1);
      std::memcpy(row.note, data[4].data() + r * 41, m);
      row.note[m] = 0;
      ++rows;
    }
    if (cda.rc == GXOCI_NO_DATA) break;
  }
  oclose(&cda);
  benchmark::DoNotOptimize(row);
  return rows;
}

void BM_FetchOracle(benchmark::State& state) {
  Fixture& f = F();
  RunDriverFetch<GXDSORCLResultSet>(state, f, f.oracle.get(), 16, f.oracleProps.get(), f.oracleConn.get());
}
BENCHMARK(BM_FetchOracle)->Name("BM_Fetch/oracle")->ArgsProduct({{1, 25, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_FetchRaw(benchmark::State& state) {
  F();
  lda_def lda{};
  hda_def hda{};
  if (olog(&lda, &hda, "bench", -1, "bench", -1, "bench", -1, 0) != 0) {
    state.SkipWithError("olog");
    return;
  }
  for (auto _ : state)
    if (ReadAllRaw(&lda, static_cast<int>(state.range(0))) != kRows) {
      state.SkipWithError("row count");
      break;
    }
  ologof(&lda);
  state.counters["peak_rss_kb"] = PeakRssKb();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FetchRaw)->Name("BM_Fetch/raw")->Arg(1)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_FetchOdbc(benchmark::State& state) { RunOdbcFetch(state, F()); }
BENCHMARK(BM_FetchOdbc)->Name("BM_Fetch/odbc")->ArgsProduct({{1, 25, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
