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
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "data_conn.h"
#include "data_module.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "gxoci_test.h"
#include "odbc_module.h"
#include "orcl_module.h"
#include "orcl_result_set.h"
#include "orcl_values.h"
#include "query.h"

namespace {

constexpr int kRows = 100000;
constexpr char kSelect[] = "SELECT id, name, amount, placed, note FROM rows";

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orcl_fetch_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/bench.db").c_str(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE rows (id NUMBER(10), name VARCHAR2(20), amount NUMBER(10,2), placed DATE,"
                 " note VARCHAR2(40));"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
                 " INSERT INTO rows SELECT i, 'name ' || i, i * 0.25, '2024-03-05 13:45:07',"
                 " 'a note on row ' || i FROM n;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (gxoci_test::add_user(dir + "/bench.db", "bench", "bench") != 0) abort();
    std::ofstream(dir + "/aliases.conf") << "bench = bench.db\n";
    setenv("GXOCI_CONFIG", (dir + "/aliases.conf").c_str(), 1);
    std::ofstream(dir + "/odbcinst.ini") << "[SQLite3]\nDriver = /usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n";
    std::ofstream(dir + "/odbc.ini") << "[books]\nDriver = SQLite3\nDatabase = " << dir << "/bench.db\n";
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    const std::string key = GX_GDS_SERVER_ROOT "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << key << "]\n[" << key << "\\DAE\\DRIVERS\\1]\n"
                                    << "LIBRARY = \"/usr/lib/x86_64-linux-gnu/libodbc.so.2\"\nNAME = \"ODBC\"\n";
    GXSetEngineIdentity("CCS0", 1);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    oracle = GXPtr<GXDSORCLModule>::Adopt(new GXDSORCLModule);
    oracle->Init(context.get());
    odbc = GXPtr<GXDSODBCModule>::Adopt(new GXDSODBCModule);
    odbc->Init(context.get());
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    oracleProps = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(oracleProps.get(), "DSN", "bench");
    GXSetValListString(oracleProps.get(), "DB", "bench");
    GXSetValListString(oracleProps.get(), "USER", "bench");
    GXSetValListString(oracleProps.get(), "PSWD", "bench");
    odbcProps = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(odbcProps.get(), "DSN", "books");
    oracleConn = GXPtr<IGXDataConn>::Adopt(GXDataConn::Make(front.get(), oracle.get(), 16, oracleProps.get()));
    odbcConn = GXPtr<IGXDataConn>::Adopt(GXDataConn::Make(front.get(), odbc.get(), 1, odbcProps.get()));
    query = GXPtr<IGXQuery>::Adopt(GXQuery::Make(front.get()));
    query->SetSQL(kSelect);
    // Both drivers' connections opened once and cached, so that no pass
    // logs on.
    for (auto [module, id, props] : {std::tuple<IGXModuleData*, unsigned long, IGXValList*>{oracle.get(), 16, oracleProps.get()},
                                     {odbc.get(), 1, odbcProps.get()}}) {
      GXPtr<IGXDataConn> warm;
      module->CreateConn(0, id, props, warm.put());
    }
  }
  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXDSORCLModule> oracle;
  GXPtr<GXDSODBCModule> odbc;
  GXPtr<GXDataModule> front;
  GXPtr<IGXValList> oracleProps, odbcProps;
  GXPtr<IGXDataConn> oracleConn, odbcConn;
  GXPtr<IGXQuery> query;
};

Fixture& F() {
  static Fixture* f = new Fixture;
  return *f;
}

GXPtr<IGXValList> RowProps(long fetchSize, bool buffering) {
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "RS_BUFFERING", buffering ? "TRUE" : "FALSE");
  GXSetValListInt(props.get(), "RS_FETCH_SIZE", static_cast<int32_t>(fetchSize));
  GXSetValListInt(props.get(), "RS_MAX_ROWS", kRows);
  GXSetValListInt(props.get(), "RS_MAX_SIZE", 64 << 20);
  return props;
}

struct Row {
  int32_t id = 0;
  char name[24];
  double amount = 0;
  tagGXDATETIME placed{};
  char note[48];
};

double PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss);
}

// One pass over the rows, each side in a function of its own, so that
// bench/orcl_instructions can count the instructions of the passes alone.
__attribute__((noinline)) long ReadAllFrontend(IGXDataConn* conn, IGXQuery* query, IGXValList* rowProps) {
  GXPtr<IGXResultSet> rs;
  if (conn->ExecuteQuery(0, query, nullptr, rowProps, rs.put()) != GX_OK) return -1;
  Row row;
  long rows = 0;
  for (HRESULT hr = GX_OK; hr == GX_OK; hr = rs->FetchNext()) {
    rs->GetValueByOrd(1, reinterpret_cast<char*>(&row.id), sizeof row.id);
    rs->GetValueByOrd(2, row.name, sizeof row.name);
    rs->GetValueByOrd(3, reinterpret_cast<char*>(&row.amount), sizeof row.amount);
    rs->GetValueByOrd(4, reinterpret_cast<char*>(&row.placed), sizeof row.placed);
    rs->GetValueByOrd(5, row.note, sizeof row.note);
    ++rows;
  }
  benchmark::DoNotOptimize(row);
  return rows;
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
  Row row;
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

// The row buffer of one result set of these settings, read to its end.
unsigned long OracleBufferBytes(IGXValList* rowProps) {
  Fixture& f = F();
  GXPtr<IGXDataConn> physical;
  GXPtr<IGXResultSet> probe;
  f.oracle->CreateConn(0, 16, f.oracleProps.get(), physical.put());
  if (!physical || physical->ExecuteQuery(0, f.query.get(), nullptr, rowProps, probe.put()) != GX_OK) return 0;
  while (probe->FetchNext() == GX_OK) {
  }
  return static_cast<unsigned long>(static_cast<GXDSORCLResultSet*>(probe.get())->BufferBytes());
}

void BM_FetchOracle(benchmark::State& state) {
  Fixture& f = F();
  auto rowProps = RowProps(state.range(0), state.range(1) != 0);
  for (auto _ : state) {
    const long rows = ReadAllFrontend(f.oracleConn.get(), f.query.get(), rowProps.get());
    if (rows != kRows) {
      state.SkipWithError(rows < 0 ? "ExecuteQuery failed" : "row count");
      return;
    }
  }
  state.counters["buffer_bytes"] = static_cast<double>(OracleBufferBytes(rowProps.get()));
  state.counters["peak_rss_kb"] = PeakRssKb();
  state.SetItemsProcessed(state.iterations() * kRows);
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

void BM_FetchOdbc(benchmark::State& state) {
  Fixture& f = F();
  auto rowProps = RowProps(state.range(0), state.range(1) != 0);
  for (auto _ : state) {
    const long rows = ReadAllFrontend(f.odbcConn.get(), f.query.get(), rowProps.get());
    if (rows != kRows) {
      state.SkipWithError(rows < 0 ? "ExecuteQuery failed" : "row count");
      return;
    }
  }
  state.counters["peak_rss_kb"] = PeakRssKb();
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_FetchOdbc)->Name("BM_Fetch/odbc")->ArgsProduct({{1, 25, 100}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
