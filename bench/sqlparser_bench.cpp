// The SQL parser on a five-table outer-join statement, converted for DB2 in
// place through the module's TavoSQLToNativeSQL as a driver calls it, on 1 and
// 8 threads; beside it SQLite's sqlite3_prepare_v2 of the converted statement
// on an in-memory database holding the five tables (one connection per
// thread, as each driver connection has its own). The run ends with the
// conversion/prepare ratios and the 8/1-thread scaling of each, beside the
// scaling the machine gives a loop that shares nothing in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "gx/ptr.h"
#include "rate_reporter.h"
#include "sql_convert.h"
#include "sql_parser_module.h"

namespace {

constexpr const char* kStatement =
    "SELECT a.id, a.name, b.total, c.code, d.city, e.note FROM orders a, lines b, codes c, places d, notes e "
    "WHERE a.id = b.order_id(+) AND b.code_id = c.id(+) AND a.place_id = d.id(+) AND a.id = e.order_id(+) "
    "AND a.status = 'shipped' AND b.total > 100";
char kDatabase[] = "DB2/LINUX";

GXSQLParser* Parser() {
  static GXSQLParser* parser = new GXSQLParser;  // lives to the end of the process
  return parser;
}

void BM_Convert(benchmark::State& state) {
  char buffer[1024];
  const size_t length = std::strlen(kStatement);
  for (auto _ : state) {
    std::memcpy(buffer, kStatement, length + 1);
    if (Parser()->TavoSQLToNativeSQL(kDatabase, nullptr, buffer, buffer, sizeof buffer - 1) != GX_OK) {
      state.SkipWithError("conversion failed");
      break;
    }
    benchmark::DoNotOptimize(buffer);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SqlitePrepare(benchmark::State& state) {
  static const std::string converted = gx::sqlparse::ConvertStatement(kDatabase, kStatement);
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db,
               "CREATE TABLE orders (id INTEGER PRIMARY KEY, name TEXT, status TEXT, place_id INTEGER);"
               "CREATE TABLE lines (order_id INTEGER, code_id INTEGER, total INTEGER);"
               "CREATE TABLE codes (id INTEGER PRIMARY KEY, code TEXT);"
               "CREATE TABLE places (id INTEGER PRIMARY KEY, city TEXT);"
               "CREATE TABLE notes (order_id INTEGER, note TEXT);",
               nullptr, nullptr, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, converted.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(db));
      break;
    }
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}

// What the machine gives 8 threads at the moment: a loop that shares nothing
// and touches no memory, run beside the others.
void BM_MachineReference(benchmark::State& state) {
  uint64_t x = 88172645463325252ull;
  for (auto _ : state) {
    for (int i = 0; i < 2000; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
    }
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Convert)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_MachineReference)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_SqlitePrepare)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nstatement: %s\nconverted: %s\n", kStatement,
              gx::sqlparse::ConvertStatement(kDatabase, kStatement).c_str());
  auto rate = [&](const char* name, int threads) {
    return reporter.rates[std::string(name) + "/real_time/threads:" + std::to_string(threads)];
  };
  for (int threads : {1, 8}) {
    const double convert = rate("BM_Convert", threads), prepare = rate("BM_SqlitePrepare", threads);
    if (convert > 0 && prepare > 0)
      std::printf("%d thread%s: conversions %10.0f /s, prepares %10.0f /s, conversion/prepare %.2fx\n", threads,
                  threads == 1 ? " " : "s", convert, prepare, convert / prepare);
  }
  for (const char* name : {"BM_Convert", "BM_SqlitePrepare", "BM_MachineReference"}) {
    if (rate(name, 1) <= 0 || rate(name, 8) <= 0) continue;
    auto perCpu = [&](int threads) {
      return reporter.perCpuSecond[std::string(name) + "/real_time/threads:" + std::to_string(threads)];
    };
    std::printf("%s 8/1 threads: %.1fx (CPU time per item on 8 threads: %.2fx that on 1)\n", name,
                rate(name, 8) / rate(name, 1), perCpu(1) / perCpu(8));
  }
  benchmark::Shutdown();
  return 0;
}
