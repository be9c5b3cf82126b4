// The query loader: LoadQuery of a 20-section file with three parameters
// from the cache (a stat, a lookup, the copy and the replacement) beside
// reading and parsing the same file each time, in the same run.
//
//   BM_LoadQuery/cached   the module's LoadQuery, the file cached
//   BM_LoadQuery/parsed   the same file read, stripped, parsed and the query
//                         built each time
//
// Read items_per_second as queries loaded per second; the ratio of the pair
// is the figure of interest.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data_module.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "loadq_module.h"
#include "query_set.h"

namespace {

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "queryloader_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    std::ofstream(dir + "/gx.conf") << "[" GX_GDS_SERVER_ROOT "\\CCS0\\QUERY]\nPATH = \"" << dir << "\"\n";
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 1);
    std::ofstream file(dir + "/bench.gxq");
    file << "// twenty sections, the last one loaded\n";
    for (int i = 1; i <= 20; ++i)
      file << "query q" << i << "\n  SELECT id, name, amount FROM table" << i << "\n"
           << "  WHERE region = :region AND id > :low /* bounds */ AND name <> :name\n"
           << "  ORDER BY id\n";
    file.close();
    path = dir + "/bench.gxq";

    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    data = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    data->Init(context.get());
    loader = GXPtr<GXLoadQueryModule>::Adopt(new GXLoadQueryModule);
    loader->Init(context.get());
    values = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(values.get(), "region", "north");
    GXSetValListInt(values.get(), "low", 100);
    GXSetValListString(values.get(), "name", "O'Brien");
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir, path;
  GXPtr<IGXContext> context;
  GXPtr<GXDataModule> data;
  GXPtr<GXLoadQueryModule> loader;
  GXPtr<IGXValList> values;
};

Fixture& Data() {
  static Fixture fixture;
  return fixture;
}

void BM_LoadQuery(benchmark::State& state) {
  Fixture& f = Data();
  const bool cached = state.range(0) != 0;
  for (auto _ : state) {
    GXPtr<IGXQuery> query;
    if (cached) {
      if (f.loader->LoadQuery("bench.gxq", "q20", 1, f.values.get(), query.put()) != GX_OK) abort();
    } else {
      auto set = GXPtr<GXQuerySet>::Adopt(new GXQuerySet(f.loader.get()));
      if (set->LoadQuery(f.path.c_str(), "", nullptr) != GX_OK) abort();
      if (set->BuildQuery(f.context.get(), "q20", 1, f.values.get(), query.put()) != GX_OK) abort();
    }
    benchmark::DoNotOptimize(query.get());
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel(cached ? "cached" : "parsed");
}

BENCHMARK(BM_LoadQuery)->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
