// The evaluator's parse cache: one template field expression evaluated
// through Eval with the cache flag (parsed once, its token buffers made
// once) and without it (parsed, evaluated and destroyed on every call), on
// 1 and 8 threads. The evaluator and its cache are shared; each thread has
// its own data object and output list, as concurrent requests render their
// own data. The SharedData runs give all threads one data object. Beside
// them, the expression alone: a cache hit against a fresh parse (without
// evaluating). The run ends with the cached/fresh ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "eval_mgr.h"
#include "func_fmt.h"
#include "func_locale.h"
#include "gx/eval.h"
#include "gx/iids.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "rate_reporter.h"

namespace {

constexpr const char* kField = "price, format(#,##0.00)";

GXPtr<IGXValList> MakeData() {
  GXPtr<IGXValList> data = GXPtr<IGXValList>::Adopt(GXCreateValList());
  tagGXVAL price{};
  price.vt = GXVT_R8;
  price.dblVal = 1234567.891;
  data->SetVal("price", &price);
  return data;
}

struct Shared {
  GXPtr<GXEvalMgr> mgr;
  GXPtr<IGXValList> data = MakeData();
  Shared() {
    mgr = GXPtr<GXEvalMgr>::Adopt(new GXEvalMgr(nullptr));
    for (GXEvalFunc* f : {static_cast<GXEvalFunc*>(new GXEvalFunc_loc), static_cast<GXEvalFunc*>(new GXEvalFunc_fmt)}) {
      mgr->AddFunc(nullptr, f);
      f->DecRef();
    }
  }
};
Shared& S() {
  static Shared* s = new Shared;  // lives to the end of the process; threads use it at exit
  return *s;
}

void Evaluate(benchmark::State& state, unsigned long flags, bool sharedData) {
  Shared& s = S();
  GXPtr<IGXValList> own = sharedData ? GXPtr<IGXValList>() : MakeData();
  IGXValList* data = sharedData ? s.data.get() : own.get();
  GXPtr<IGXValList> out = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (auto _ : state) {
    HRESULT hr = s.mgr->Eval(kField, flags, 0, GXVT_UNKNOWN, data, out.get(), nullptr, 0, 0, 0, 0);
    if (hr != GX_OK) {
      state.SkipWithError("Eval failed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_EvalCached(benchmark::State& state) { Evaluate(state, GX_EVAL_USECACHE, false); }
void BM_EvalFresh(benchmark::State& state) { Evaluate(state, 0, false); }
void BM_EvalSharedDataCached(benchmark::State& state) { Evaluate(state, GX_EVAL_USECACHE, true); }
void BM_EvalSharedDataFresh(benchmark::State& state) { Evaluate(state, 0, true); }

BENCHMARK(BM_EvalCached)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_EvalFresh)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_EvalSharedDataCached)->Threads(8)->UseRealTime();
BENCHMARK(BM_EvalSharedDataFresh)->Threads(8)->UseRealTime();

void ParseOnly(benchmark::State& state, unsigned long flags) {
  Shared& s = S();
  for (auto _ : state) {
    GXEvalExpr* expr = nullptr;
    if (s.mgr->Parse(flags, 0, kField, &expr) != GX_OK) {
      state.SkipWithError("Parse failed");
      break;
    }
    expr->DecRef();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ParseCached(benchmark::State& state) { ParseOnly(state, GX_EVAL_USECACHE); }
void BM_ParseFresh(benchmark::State& state) { ParseOnly(state, 0); }

BENCHMARK(BM_ParseCached)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_ParseFresh)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nexpression: \"%s\"\n", kField);
  for (const char* what : {"Eval", "EvalSharedData", "Parse"}) {
    for (int threads : {1, 8}) {
      const std::string suffix = "/real_time/threads:" + std::to_string(threads);
      const double cached = reporter.rates[std::string("BM_") + what + "Cached" + suffix];
      const double fresh = reporter.rates[std::string("BM_") + what + "Fresh" + suffix];
      if (cached > 0 && fresh > 0)
        std::printf("%-14s %d thread%s: cached %10.0f /s, fresh %10.0f /s, cached/fresh %.1fx\n", what, threads,
                    threads == 1 ? " " : "s", cached, fresh, cached / fresh);
    }
  }
  benchmark::Shutdown();
  return 0;
}
