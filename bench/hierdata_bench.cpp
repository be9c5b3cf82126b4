// Hierarchical queries: 100 parents with 10 children each, walked through
// libhierdata over the SQLite test driver (one parent query, one child query
// per parent row, every value read) beside the same 101 queries run with
// SQLite prepared statements in a loop (the child statement bound and reset
// per parent), in the same run.
//
//   BM_Walk/hierdata   Execute, then every parent and child row
//   BM_Walk/sqlite     the same rows with sqlite3_step
//
// Read items_per_second as trees walked per second; the ratio of the pair is
// the figure of interest.
#include <benchmark/benchmark.h>

#include "hier_database.h"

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

}  // namespace

BENCHMARK_MAIN();
