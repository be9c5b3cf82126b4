// Result cache: cache-hit Get on 1 and 16 threads, spread over 64 AppLogics
// of 16 cached results each. Every lookup is a hit, logged to an event log
// that drops its records (the engine's log would write them to its file).
//
// Read items_per_second as hits per second over all threads (real time);
// the 16/1 scaling is the ratio of the two.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/reposit.h"
#include "gx/value.h"
#include "gx_reposit.h"

namespace {

constexpr int kAppLogics = 64;
constexpr int kKeys = 16;

class DroppingLog final : public IGXEventLog {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventLog, this}});
  }
  unsigned long AddRef() override { return 1; }  // static lifetime
  unsigned long Release() override { return 1; }
  HRESULT Initialize() override { return GX_OK; }
  HRESULT SetSchedule(unsigned long, unsigned long) override { return GX_OK; }
  HRESULT WriteLog(long, unsigned long, const char*) override { return GX_OK; }
  HRESULT Flush() override { return GX_OK; }
};

GUID AppLogic(int n) {
  GUID id = GX_GUID(0x5EED0000u, 0x0001, 0x0002, 0, 0, 0, 0, 0, 0, 0, 0);
  id.Data1 |= static_cast<uint32_t>(n);
  return id;
}

GXPtr<IGXValList> Inputs(int key) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(list.get(), "item", key);
  GXSetValListString(list.get(), "region", "EU");
  GXSetValListString(list.get(), "unrelated", "not part of the key");
  return list;
}

// One cache for the whole program, filled before the first run.
GXReposit* FilledCache() {
  static DroppingLog log;
  static GXReposit* cache = [] {
    auto* c = new GXReposit(nullptr, nullptr);
    c->SetEventLog(&log);
    for (int a = 0; a < kAppLogics; ++a) {
      const GUID id = AppLogic(a);
      for (int k = 0; k < kKeys; ++k) {
        auto output = GXPtr<IGXValList>::Adopt(GXCreateValList());
        GXSetValListString(output.get(), GX_REPOSIT_PERSIST, "item=0-100,region=EU|US");
        GXSetValListInt(output.get(), GX_REPOSIT_PERSIST_TIMEOUT, 3600);
        GXSetValListInt(output.get(), GX_REPOSIT_PERSIST_CACHESIZE, kKeys);
        char added = 0;
        c->Add(&id, Inputs(k).get(), output.get(), &added);
        if (!added) std::abort();
      }
    }
    return c;
  }();
  return cache;
}

void BM_CacheHitGet(benchmark::State& state) {
  GXReposit* cache = FilledCache();
  std::vector<GXPtr<IGXValList>> inputs;
  for (int k = 0; k < kKeys; ++k) inputs.push_back(Inputs(k));
  std::vector<GUID> ids;
  for (int a = 0; a < kAppLogics; ++a) ids.push_back(AppLogic(a));

  unsigned long i = static_cast<unsigned long>(state.thread_index()) * 977;
  for (auto _ : state) {
    ++i;
    IGXObject* out = nullptr;
    char hit = 0;
    cache->Get(&ids[i % kAppLogics], inputs[(i / kAppLogics) % kKeys].get(), &out, &hit);
    if (!hit) {
      state.SkipWithError("a lookup missed");
      break;
    }
    out->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CacheHitGet)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
