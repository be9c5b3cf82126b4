// Object pools: a pool of 16 made by the manager from its settings (as an
// extension makes one), beside a mutex and condition variable guarding a
// free list, in the same run, both asking the same evaluation's match.
//
//   BM_Pool/threads:N       ReserveObject then ReturnObject of a matching
//                           object (hint "orders", the evaluation's
//                           MatchObject, InitObject, UninitObject)
//   BM_FreeList/threads:N   lock, the most recently returned object the
//                           same MatchObject accepts, unlock; lock, push
//                           back, notify one, unlock
//
// Then the wake latency: a pool of one, its object held, a requester waiting
// for it; the time from the call that returns the object to the waiting
// requester's reservation, median and 99th percentile over 2,000 wake-ups,
// for both. Ends with the ratios (pool / free list).
//
//   objpool_bench [--rates-only] [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/context.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/object.h"
#include "gx/objpool.h"
#include "gx/ptr.h"
#include "gx/thread.h"
#include "pool_bench_object.h"
#include "pool_hash.h"
#include "pool_manager.h"
#include "rate_reporter.h"

namespace {

using Clock = std::chrono::steady_clock;


// The requester's data source, as an extension's requester would carry it.
class BenchRequestor final : public IGXObject {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  int source = 7;

 private:
  ~BenchRequestor() = default;
  GXBasic m_ref;
};

// The one match both sides ask.
bool Matches(IGXObject* requestor, IGXPoolObject* object) {
  return static_cast<BenchRequestor*>(requestor)->source == static_cast<BenchObject*>(object)->owner;
}

class BenchEvaluation final : public IGXObjectEvaluation {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out,
                        {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXObjectEvaluation, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT MatchObject(const char*, IGXObject* r, IGXPoolObject* o, char* match) override {
    *match = Matches(r, o);
    return GX_OK;
  }
  HRESULT StealObject(const char*, IGXObject*, IGXPoolObject*, char* allowed) override {
    *allowed = 0;
    return GX_OK;
  }
  HRESULT GetHint(const char*, IGXObject*, char* hint, unsigned long) override {
    std::memcpy(hint, "orders", 7);
    return GX_OK;
  }
  HRESULT CreateObject(const char*, IGXObject* r, IGXPoolObject** out) override {
    auto* object = new BenchObject();
    object->owner = static_cast<BenchRequestor*>(r)->source;
    *out = object;
    return GX_OK;
  }
  HRESULT InitObject(const char*, IGXObject*, IGXPoolObject*) override { return GX_OK; }
  HRESULT UninitObject(const char*, IGXPoolObject*) override { return GX_OK; }
  HRESULT ReleaseObject(const char*, IGXPoolObject*, unsigned long) override { return GX_OK; }

 private:
  ~BenchEvaluation() = default;
  GXBasic m_ref;
};

// The peer: a free list under one mutex, a condition variable for waiters.
class FreeList {
 public:
  explicit FreeList(size_t max) : m_max(max) {}
  ~FreeList() {
    for (IGXPoolObject* o : m_all) o->Release();
  }
  IGXPoolObject* Reserve(IGXObject* requestor) {
    std::unique_lock<std::mutex> hold(m_mutex);
    for (;;) {
      for (size_t i = m_free.size(); i-- > 0;) {
        if (Matches(requestor, m_free[i])) {
          IGXPoolObject* o = m_free[i];
          m_free.erase(m_free.begin() + static_cast<std::ptrdiff_t>(i));
          return o;
        }
      }
      if (m_all.size() < m_max) {
        auto* o = new BenchObject();
        o->owner = static_cast<BenchRequestor*>(requestor)->source;
        m_all.push_back(o);
        return o;
      }
      ++m_waiting;
      m_returned.wait(hold);
      --m_waiting;
    }
  }
  void Return(IGXPoolObject* object) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_free.push_back(object);
    }
    m_returned.notify_one();
  }
  size_t Waiting() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_waiting;
  }

 private:
  const size_t m_max;
  std::mutex m_mutex;
  std::condition_variable m_returned;
  std::vector<IGXPoolObject*> m_all;
  std::vector<IGXPoolObject*> m_free;
  size_t m_waiting = 0;
};

// The manager on a context with the real thread service, its pools read
// from a configuration file of the bench's own.
struct Setup {
  Setup() {
    std::string pattern = (std::filesystem::temp_directory_path() / "objpool_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    const std::string pools = std::string("[") + GX_GDS_SERVER_ROOT + "\\CCS0\\POOLS\\";
    std::ofstream(dir + "/gx.conf")
        << pools << "Orders]\nMaxPoolSize = 16\nSteadyPoolSize = 16\nMaxWait = 60\nUnusedMaxLife = 3600\n"
        << pools << "One]\nMaxPoolSize = 1\nSteadyPoolSize = 1\nMaxWait = 60\nUnusedMaxLife = 3600\n";
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 0);
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateModuleThread(threads.put());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    manager = GXPtr<PoolManager>::Adopt(new PoolManager());
    manager->Init(context.get());
    evaluation = GXPtr<BenchEvaluation>::Adopt(new BenchEvaluation());
    manager->CreateObjectPool("Orders", nullptr, evaluation.get(), nullptr, pool.put());
    manager->CreateObjectPool("One", nullptr, evaluation.get(), nullptr, one.put());
    if (!pool || !one) std::abort();
  }
  ~Setup() {
    pool.reset();
    one.reset();
    manager->Uninit(context.get());
    GXGDSSetConfigFile(nullptr);
    std::filesystem::remove_all(dir);
  }
  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<IGXModuleThread> threads;
  GXPtr<PoolManager> manager;
  GXPtr<BenchEvaluation> evaluation;
  GXPtr<IGXObjectPool> pool, one;
};

Setup* g_setup = nullptr;
FreeList* g_freeList = nullptr;

void BM_Pool(benchmark::State& state) {
  auto requestor = GXPtr<BenchRequestor>::Adopt(new BenchRequestor());
  IGXObjectPool* pool = g_setup->pool.get();
  for (auto _ : state) {
    GXPtr<IGXPoolObject> object;
    if (pool->ReserveObject(requestor.get(), object.put()) != GX_OK) {
      state.SkipWithError("no object");
      break;
    }
    pool->ReturnObject(object.get());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FreeList(benchmark::State& state) {
  auto requestor = GXPtr<BenchRequestor>::Adopt(new BenchRequestor());
  for (auto _ : state) {
    IGXPoolObject* object = g_freeList->Reserve(requestor.get());
    benchmark::DoNotOptimize(object);
    g_freeList->Return(object);
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_Pool)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(BM_FreeList)->Threads(1)->Threads(16)->UseRealTime();

struct Latency {
  double p50Us, p99Us;
};

// One waiter that reserves, notes the time and returns; the driver holds
// the single object, waits until the waiter is queued and asleep, notes the
// time and returns it.
template <class ReserveFn, class ReturnFn, class WaitingFn>
Latency WakeLatency(int rounds, ReserveFn reserve, ReturnFn give, WaitingFn waiting) {
  std::vector<double> us;
  us.reserve(rounds);
  for (int i = 0; i < rounds; ++i) {
    IGXPoolObject* held = reserve();
    std::atomic<int64_t> got{0};
    std::thread waiter([&] {
      IGXPoolObject* o = reserve();
      got = Clock::now().time_since_epoch().count();
      give(o);
    });
    while (!waiting()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::microseconds(200));  // asleep, not about to look again
    const int64_t start = Clock::now().time_since_epoch().count();
    give(held);
    waiter.join();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::duration(got - start)).count());
  }
  std::sort(us.begin(), us.end());
  return {us[us.size() / 2], us[us.size() * 99 / 100]};
}

double LoadAverage() {
  double load[1] = {0};
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

}  // namespace

int main(int argc, char** argv) {
  // --rates-only: the rates alone (for a profile of them).
  bool ratesOnly = false;
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--rates-only") {
      ratesOnly = true;
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      break;
    }
  benchmark::Initialize(&argc, argv);
  Setup setup;
  FreeList freeList(16);
  g_setup = &setup;
  g_freeList = &freeList;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (ratesOnly) return 0;

  auto requestor = GXPtr<BenchRequestor>::Adopt(new BenchRequestor());
  IGXObjectPool* one = setup.one.get();
  const Latency pool = WakeLatency(
      2000,
      [&] {
        GXPtr<IGXPoolObject> o;
        one->ReserveObject(requestor.get(), o.put());
        return o.detach();
      },
      [&](IGXPoolObject* o) {
        one->ReturnObject(o);
        o->Release();
      },
      [&] { return static_cast<PoolHash*>(one)->Queue().Count() == 1; });
  FreeList single(1);
  const Latency list = WakeLatency(
      2000, [&] { return single.Reserve(requestor.get()); }, [&](IGXPoolObject* o) { single.Return(o); },
      [&] { return single.Waiting() == 1; });

  std::printf("\nwake latency: pool p50 %.1f us, p99 %.1f us; free list p50 %.1f us, p99 %.1f us\n", pool.p50Us,
              pool.p99Us, list.p50Us, list.p99Us);
  for (const char* threads : {"1", "16"}) {
    const std::string suffix = std::string("/real_time/threads:") + threads;
    const double a = reporter.rates["BM_Pool" + suffix], b = reporter.rates["BM_FreeList" + suffix];
    if (b > 0) std::printf("%s threads: pool %.0f/s, free list %.0f/s, ratio %.2f\n", threads, a, b, a / b);
  }
  std::printf("wake p50 ratio %.2f (pool / free list), load average %.1f\n", pool.p50Us / list.p50Us,
              LoadAverage());
  return 0;
}
