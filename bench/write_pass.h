// What the drivers' write benchmarks share: a batch of each side timed with
// the tables emptied before it (outside the timing), the four sides
// registered under BM_Write/table, raw, prepared and raw_exec, and a main
// that runs one side once (`<bench> <side> 1`, for callgrind) or the
// benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

// Fixture gives Get() (the process's one fixture) and Empty(); each write
// answers whether its batch of `rows` went through.
template <class Fixture, bool (*Write)(Fixture&), int Rows>
void BM_WriteBatch(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    state.PauseTiming();
    f.Empty();
    state.ResumeTiming();
    if (!Write(f)) {
      state.SkipWithError("a write failed");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * Rows);
}

template <class Fixture, bool (*Table)(Fixture&), bool (*Raw)(Fixture&), bool (*Prepared)(Fixture&),
          bool (*RawExec)(Fixture&), int Rows>
int WriteBenchMain(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[2], "1") == 0) {
    Fixture& f = Fixture::Get();
    const std::string side = argv[1];
    const bool good = side == "table" ? Table(f) : side == "raw" ? Raw(f) : side == "prepared" ? Prepared(f) : RawExec(f);
    return good ? 0 : 1;
  }
  benchmark::RegisterBenchmark("BM_Write/table", BM_WriteBatch<Fixture, Table, Rows>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Write/raw", BM_WriteBatch<Fixture, Raw, Rows>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Write/prepared", BM_WriteBatch<Fixture, Prepared, Rows>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Write/raw_exec", BM_WriteBatch<Fixture, RawExec, Rows>)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
