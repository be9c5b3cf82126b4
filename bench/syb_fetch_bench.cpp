// The Sybase driver's fetches, in one run, over one SQLite file of 100,000
// rows of five columns (int, varchar(20), numeric(10,2), datetime,
// varchar(40)) that libgxct serves as the database "bench" of its server
// "srv":
//   BM_Fetch/sybase/<fetch size>/<buffering>  through libdataaccess's
//       connection wrapper and the Sybase driver on libgxct: ExecuteQuery,
//       FetchNext, the five values of every row (GetValueByOrd)
//   BM_Fetch/raw/<fetch size>  the same SELECT with libgxct's own calls:
//       a language command, ct_bind of arrays of the same size and formats,
//       ct_fetch, the same five values taken from the arrays (the datetime
//       cracked into a date record)
//   BM_Fetch/odbc/<fetch size>/<buffering>  the same through the ODBC driver
//       over unixODBC and the SQLite ODBC driver on the same file
// Read items_per_second as rows per second; buffer_bytes is the result set's
// row buffer at its largest, peak_rss_kb the process's peak resident size.
// bench/syb_instructions counts the passes' instructions.
#include <benchmark/benchmark.h>
#include <ctpublic.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fetch_pass.h"
#include "gxct_test.h"
#include "syb_module.h"
#include "syb_result_set.h"

namespace {

constexpr int kRows = kFetchRows;
constexpr const char* kSelect = kFetchSelect;

struct Fixture : FetchBench {
  Fixture() : FetchBench("syb_fetch_bench") {
    const std::string server = dir + "/srv";
    std::filesystem::create_directories(server);
    MakeRows(server + "/bench.db",
             "CREATE TABLE rows (id int, name varchar(20), amount numeric(10,2), placed datetime, note varchar(40))");
    if (gxct_add_login(server.c_str(), "bench", "bench", "bench") != CS_SUCCEED) abort();
    std::ofstream(dir + "/servers.conf") << "srv = " << server << "\ndefault = srv\n";
    setenv("GXCT_CONFIG", (dir + "/servers.conf").c_str(), 1);
    StartFront(server + "/bench.db");
    sybase = GXPtr<GXDSSYBModule>::Adopt(new GXDSSYBModule);
    sybase->Init(context.get());
    sybaseProps = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(sybaseProps.get(), "DSN", "bench");
    GXSetValListString(sybaseProps.get(), "DB", "srv:bench");
    GXSetValListString(sybaseProps.get(), "USER", "bench");
    GXSetValListString(sybaseProps.get(), "PSWD", "bench");
    sybaseConn = GXPtr<IGXDataConn>::Adopt(GXDataConn::Make(front.get(), sybase.get(), 32, sybaseProps.get()));
    Warm(sybase.get(), 32, sybaseProps.get());
  }
  GXPtr<GXDSSYBModule> sybase;
  GXPtr<IGXValList> sybaseProps;
  GXPtr<IGXDataConn> sybaseConn;
};

Fixture& F() {
  static Fixture* f = new Fixture;
  return *f;
}


// The arrays as the driver binds them: 4 bytes an int, 8 a float or a
// datetime, texts one more than their width.
__attribute__((noinline)) long ReadAllRaw(CS_CONTEXT* context, CS_CONNECTION* connection, int fetchSize) {
  CS_COMMAND* command = nullptr;
  if (ct_cmd_alloc(connection, &command) != CS_SUCCEED) return -1;
  long rows = -1;
  CS_INT type = 0;
  if (ct_command(command, CS_LANG_CMD, const_cast<char*>(kSelect), CS_NULLTERM, CS_UNUSED) == CS_SUCCEED &&
      ct_send(command) == CS_SUCCEED && ct_results(command, &type) == CS_SUCCEED && type == CS_ROW_RESULT) {
    const CS_INT types[] = {CS_INT_TYPE, CS_CHAR_TYPE, CS_FLOAT_TYPE, CS_DATETIME_TYPE, CS_CHAR_TYPE};
    const CS_INT sizes[] = {4, 21, 8, 8, 41};
    std::vector<std::vector<uint8_t>> data(5);
    std::vector<std::vector<CS_INT>> lengths(5);
    std::vector<std::vector<CS_SMALLINT>> indicators(5);
    bool bound = true;
    for (int c = 0; c < 5; ++c) {
      data[c].assign(static_cast<size_t>(sizes[c]) * fetchSize, 0);
      lengths[c].assign(fetchSize, 0);
      indicators[c].assign(fetchSize, 0);
      CS_DATAFMT format{};
      format.datatype = types[c];
      format.maxlength = sizes[c];
      format.count = fetchSize;
      bound = bound && ct_bind(command, c + 1, &format, data[c].data(), lengths[c].data(), indicators[c].data()) ==
                           CS_SUCCEED;
    }
    FetchRow row;
    rows = bound ? 0 : -1;
    CS_INT got = 0;
    while (bound && ct_fetch(command, CS_UNUSED, CS_UNUSED, CS_UNUSED, &got) == CS_SUCCEED) {
      for (CS_INT r = 0; r < got; ++r) {
        std::memcpy(&row.id, data[0].data() + r * 4, 4);
        const size_t n = std::min<size_t>(static_cast<size_t>(lengths[1][r]), sizeof row.name - 1);
        std::memcpy(row.name, data[1].data() + r * 21, n);
        row.name[n] = 0;
        std::memcpy(&row.amount, data[2].data() + r * 8, 8);
        CS_DATEREC record{};
        cs_dt_crack(context, CS_DATETIME_TYPE, data[3].data() + r * 8, &record);
        row.placed.year = static_cast<int16_t>(record.dateyear);
        row.placed.month = static_cast<int16_t>(record.datemonth + 1);
        row.placed.day = static_cast<int16_t>(record.datedmonth);
        row.placed.hour = static_cast<int16_t>(record.datehour);
        row.placed.minute = static_cast<int16_t>(record.dateminute);
        row.placed.second = static_cast<int16_t>(record.datesecond);
        const size_t m = std::min<size_t>(static_cast<size_t>(lengths[4][r]), sizeof row.note - 1);
        std::memcpy(row.note, data[4].data() + r * 41, m);
        row.note[m] = 0;
        ++rows;
      }
    }
    benchmark::DoNotOptimize(row);
  }
  ct_cancel(nullptr, command, CS_CANCEL_ALL);
  ct_cmd_drop(command);
  return rows;
}

void BM_FetchSybase(benchmark::State& state) {
  Fixture& f = F();
  RunDriverFetch<GXDSSYBResultSet>(state, f, f.sybase.get(), 32, f.sybaseProps.get(), f.sybaseConn.get());
}
BENCHMARK(BM_FetchSybase)->Name("BM_Fetch/sybase")->ArgsProduct({{1, 25, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_FetchRaw(benchmark::State& state) {
  F();
  CS_CONTEXT* context = nullptr;
  CS_CONNECTION* connection = nullptr;
  char user[] = "bench", server[] = "srv", use[] = "USE bench";
  bool up = cs_ctx_alloc(CS_VERSION_110, &context) == CS_SUCCEED && ct_init(context, CS_VERSION_110) == CS_SUCCEED &&
            ct_con_alloc(context, &connection) == CS_SUCCEED &&
            ct_con_props(connection, CS_SET, CS_USERNAME, user, CS_NULLTERM, nullptr) == CS_SUCCEED &&
            ct_con_props(connection, CS_SET, CS_PASSWORD, user, CS_NULLTERM, nullptr) == CS_SUCCEED &&
            ct_connect(connection, server, CS_NULLTERM) == CS_SUCCEED;
  CS_COMMAND* command = nullptr;
  CS_INT type = 0;
  up = up && ct_cmd_alloc(connection, &command) == CS_SUCCEED &&
       ct_command(command, CS_LANG_CMD, use, CS_NULLTERM, CS_UNUSED) == CS_SUCCEED && ct_send(command) == CS_SUCCEED;
  while (up && ct_results(command, &type) == CS_SUCCEED) {
  }
  if (command) ct_cmd_drop(command);
  if (!up) {
    state.SkipWithError("connect");
    return;
  }
  for (auto _ : state)
    if (ReadAllRaw(context, connection, static_cast<int>(state.range(0))) != kRows) {
      state.SkipWithError("row count");
      break;
    }
  ct_close(connection, CS_UNUSED);
  ct_con_drop(connection);
  ct_exit(context, CS_UNUSED);
  cs_ctx_drop(context);
  state.counters["peak_rss_kb"] = PeakRssKb();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FetchRaw)->Name("BM_Fetch/raw")->Arg(1)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond);

void BM_FetchOdbc(benchmark::State& state) { RunOdbcFetch(state, F()); }
BENCHMARK(BM_FetchOdbc)->Name("BM_Fetch/odbc")->ArgsProduct({{1, 25, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
