// The JDBC-style front end's result set over the scripted fake driver: a
// million rows of three columns (integer, double, text), fetch size 100.
//
//   driver_direct      the fake driver's result set driven as the wrapper
//                      drives it (FetchData, SetRow, three getters): the peer
//   wrapper_forward    GXJDBCResultSet forward-only: Next and three getters
//   wrapper_scroll     the same walk scroll-insensitive: every page copied
//                      into the page cache and spilled to its file
//   random_absolute    Absolute to random rows over the million, three
//                      getters each; peak_rss_MB is the process's peak
//
// Ratios to driver_direct are what bench/README.md reports.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>

#include "fake_connection.h"
#include "fake_result_set.h"
#include "jdbc_result_set.h"

namespace {

constexpr long kRows = 1'000'000;
constexpr int kFetchSize = 100;

std::shared_ptr<GXFakeDriverActivity> Activity() {
  static auto activity = [] {
    auto a = std::make_shared<GXFakeDriverActivity>();
    a->tables["SELECT"] = GXFakeTable::Numbered(kRows);
    return a;
  }();
  return activity;
}

GXPtr<IGXDBResultSet> DriverResultSet(int type, GXPtr<GXFakeStatement>* statement) {
  *statement = GXPtr<GXFakeStatement>::Adopt(new GXFakeStatement(type, GX_JDBC_CONCUR_READ_ONLY, Activity()));
  (*statement)->SetFetchSize(kFetchSize);
  GXPtr<IGXDBResultSet> rs;
  (*statement)->ExecuteQuery("SELECT", rs.put());
  return rs;
}

double PeakRssMB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Reads the three columns of the current row.
inline void ReadRow(IGXDBResultSet* rs, long* sum) {
  int id = 0;
  double amount = 0;
  char name[32];
  rs->GetInt(1, &id);
  rs->GetDouble(2, &amount);
  rs->GetString(3, name, sizeof name);
  *sum += id + static_cast<long>(amount) + name[3];
}

void driver_direct(benchmark::State& state) {
  long rows = 0;
  for (auto _ : state) {
    GXPtr<GXFakeStatement> statement;
    GXPtr<IGXDBResultSet> rs = DriverResultSet(GX_JDBC_TYPE_FORWARD_ONLY, &statement);
    long sum = 0, row = 0;
    int n = 0;
    while (rs->FetchData(&n) == GX_OK && n > 0) {
      for (int i = 0; i < n; ++i) {
        rs->SetRow(static_cast<int>(++row));
        ReadRow(rs.get(), &sum);
      }
    }
    rows += row;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
}

void Walk(benchmark::State& state, int type) {
  long rows = 0;
  for (auto _ : state) {
    GXPtr<GXFakeStatement> statement;
    GXPtr<IGXDBResultSet> driver = DriverResultSet(type, &statement);
    auto rs = GXPtr<GXJDBCResultSet>::Adopt(new GXJDBCResultSet(nullptr, driver.get(), statement.get()));
    long sum = 0;
    char hasRow = 0;
    while (rs->Next(&hasRow) == GX_OK && hasRow) {
      ReadRow(rs.get(), &sum);
      ++rows;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(rows);
  state.counters["peak_rss_MB"] = PeakRssMB();
}

void wrapper_forward(benchmark::State& state) { Walk(state, GX_JDBC_TYPE_FORWARD_ONLY); }
void wrapper_scroll(benchmark::State& state) { Walk(state, GX_JDBC_TYPE_SCROLL_INSENSITIVE); }

void random_absolute(benchmark::State& state) {
  GXPtr<GXFakeStatement> statement;
  GXPtr<IGXDBResultSet> driver = DriverResultSet(GX_JDBC_TYPE_SCROLL_INSENSITIVE, &statement);
  auto rs = GXPtr<GXJDBCResultSet>::Adopt(new GXJDBCResultSet(nullptr, driver.get(), statement.get()));
  char hasRow = 0;
  rs->Absolute(static_cast<int>(kRows), &hasRow);  // every page fetched once, before the clock
  std::mt19937 random(5);
  long sum = 0, rows = 0;
  for (auto _ : state) {
    rs->Absolute(static_cast<int>(random() % kRows) + 1, &hasRow);
    ReadRow(rs.get(), &sum);
    ++rows;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(rows);
  state.counters["peak_rss_MB"] = PeakRssMB();
}

}  // namespace

BENCHMARK(driver_direct)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(wrapper_forward)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(wrapper_scroll)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(random_absolute)->Iterations(200000);
BENCHMARK_MAIN();
