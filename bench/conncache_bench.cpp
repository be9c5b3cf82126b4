// The connection cache's hand-out and give-back of a cached connection, as
// the ODBC driver's connect and release paths do them (the thread's own slot
// first, then the cache lock, the item's lookup by key, its free entries),
// beside a minimal mutex-guarded free list doing the same work, and that
// list with a slot per thread in front of it (as the kit has), on 1 and 16
// threads. The driver reads the release time before it takes the lock; the
// clock here stands still, as the free list reads none. The kit's rounds
// hand the connection to UseConnection, whose calls odbc_instructions counts
// (the free list's rounds are counted by their two locks).
//
// libdbcommon's cache (GXConnCache, the JDBC-style drivers' cache on the same
// kit) on the path a driver's CreateConn takes: Connect with the driver's
// connector, the connection's last Release giving it back to its slot; on 1
// and 16 threads beside the free list, in the same run. Then, after the
// Google Benchmark part, 64 threads on one key with CacheMaxConn 8 beside a
// minimal bounded pool of 8 connections (one mutex, one condition
// variable): cycles per second and the 99th percentile of the wait for a
// connection, alternated rounds of GX_BENCH_POOL_SECONDS (default 2) each
// (GX_BENCH_POOL_SIDE=cache or pool runs one side only, for a profile).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "driver_kit/cache_table.h"
#include "gx/eventmgr.h"
#include "gx/ptr.h"
#include "jdbc/common/conn_cache.h"
#include "jdbc/common/testing/counted_connection.h"

namespace {

struct BenchConn;

struct BenchModule {
  uint32_t CacheMaxConn(int32_t) const { return 0; }
  uint32_t CacheConnTimeOut(int32_t) const { return 120; }
  uint32_t CacheNowSeconds() const { return 0; }
  void CacheLog(int32_t, uint32_t, uint32_t, bool debugOnly, const GXCacheLogArg&) { (void)debugOnly; }
  void CacheClean() {}
};

struct BenchConn {
  GXCacheEntry& CacheEntry() { return entry; }
  unsigned long AddRef() { return ++ref; }
  unsigned long CacheRefCount() const { return ref; }
  void CacheDropToFree() { --ref; }
  static void CacheDestroy(BenchConn* c) { delete c; }
  GXCacheEntry entry;
  unsigned long ref = 1;
};

using Cache = GXCacheTable<BenchModule, BenchConn>;

// What the caller does with the connection it got: nothing, out of line (a
// call the kit's rounds pay and the free list's do not).
[[gnu::noinline]] void UseConnection(BenchConn* conn) { benchmark::DoNotOptimize(conn); }
[[gnu::noinline]] void UseConnection(IGXDBConnection* conn) { benchmark::DoNotOptimize(conn); }

BenchModule g_module;
Cache* g_cache = nullptr;
// The connect path makes its key and login once per request, before any lock.
const GXCacheKey kKey("0|" + GXConnCacheKey("books", "main"));
const GXCacheLogin kLogin("ann", "secret");

void KitHandOutGiveBack(benchmark::State& state) {
  if (state.thread_index() == 0) {
    g_cache = new Cache(&g_module);
    auto hold = g_cache->Hold();
    g_cache->Create(kKey, 16, 64, 1, 0);
  }
  for (auto _ : state) {
    BenchConn* conn = g_cache->TakeLocal(kKey, kLogin);
    if (!conn) {
      auto hold = g_cache->Hold();
      Cache::Item* item = g_cache->Find(kKey);
      conn = item->GetFreeEntry(kLogin, false);
      if (!conn) {  // the first rounds open the connections the threads share
        conn = new BenchConn;
        conn->entry.SetLogin(kLogin);
        item->AddEntry(conn);
      }
    }
    UseConnection(conn);
    const uint32_t now = g_module.CacheNowSeconds();
    if (conn->ref == 1 && g_cache->GiveBackLocal(conn, now)) continue;
    auto hold = g_cache->Hold();
    static_cast<Cache::Item*>(conn->entry.item)->RemoveEntry(conn->entry.slot, now);
  }
  state.SetItemsProcessed(state.iterations());
  if (state.thread_index() == 0) {
    delete g_cache;
    g_cache = nullptr;
  }
}

struct FreeList {
  std::mutex mutex;
  std::vector<BenchConn*> free;
};
FreeList* g_list = nullptr;

// The plain peer: every hand-out and give-back under the list's mutex.
void FreeListHandOutGiveBack(benchmark::State& state) {
  if (state.thread_index() == 0) g_list = new FreeList;
  for (auto _ : state) {
    BenchConn* conn = nullptr;
    {
      std::lock_guard hold(g_list->mutex);
      if (!g_list->free.empty()) {
        conn = g_list->free.back();
        g_list->free.pop_back();
      }
    }
    if (!conn) conn = new BenchConn;
    UseConnection(conn);
    std::lock_guard hold(g_list->mutex);
    g_list->free.push_back(conn);
  }
  state.SetItemsProcessed(state.iterations());
}

// The peer that keeps what the kit keeps: each thread's last given-back
// connection in a slot of its own, taken again without the lock when it is
// of the key and login asked for (compared whole, as a cache must: a
// connection never goes to another user); the mutex-guarded list behind it
// serves what the slot cannot.
thread_local BenchConn* t_parked = nullptr;
thread_local std::string t_parkedKey;

void SlottedListHandOutGiveBack(benchmark::State& state) {
  if (state.thread_index() == 0) g_list = new FreeList;
  for (auto _ : state) {
    BenchConn* conn = nullptr;
    if (t_parked && t_parkedKey == kKey.text && t_parked->entry.user == kLogin.user &&
        t_parked->entry.password == kLogin.password)
      conn = std::exchange(t_parked, nullptr);
    if (!conn) {
      std::lock_guard hold(g_list->mutex);
      if (!g_list->free.empty()) {
        conn = g_list->free.back();
        g_list->free.pop_back();
      }
    }
    if (!conn) {
      conn = new BenchConn;
      conn->entry.SetLogin(kLogin);
    }
    UseConnection(conn);
    if (!t_parked) {
      t_parked = conn;
      t_parkedKey = kKey.text;
      continue;
    }
    std::lock_guard hold(g_list->mutex);
    g_list->free.push_back(conn);
  }
  state.SetItemsProcessed(state.iterations());
  // Every thread's parked connection goes back to the list before it ends.
  if (BenchConn* c = std::exchange(t_parked, nullptr)) {
    std::lock_guard hold(g_list->mutex);
    g_list->free.push_back(c);
  }
}

// The list is let go once every thread has given its connection back.
void FreeListTearDown(const benchmark::State&) {
  if (!g_list) return;
  for (BenchConn* c : g_list->free) delete c;
  delete g_list;
  g_list = nullptr;
}

// libdbcommon's cache with the driver's connections.
class BenchDBConn final : public GXCountedTestConn {};
using BenchConnector = GXCountedTestConnector<BenchDBConn>;

struct Data2Cache {
  GXPtr<IGXEventMgr> events;
  dad_config_params params = GXDadConfigDefaults();
  std::unique_ptr<GXConnCache> cache;

  explicit Data2Cache(uint32_t maxConn) {
    params.CacheMaxConn = maxConn;
    GXCreateEventMgr(events.put());
    cache = std::make_unique<GXConnCache>(nullptr, &params, events.get(), 0);
    cache->Init();
  }
};
Data2Cache* g_data2 = nullptr;
const char* const kData2Key = "books/main";

void Data2CacheConnectRelease(benchmark::State& state) {
  if (state.thread_index() == 0) g_data2 = new Data2Cache(32);
  BenchConnector connector;
  for (auto _ : state) {
    IGXDBConnection* conn = nullptr;
    if (g_data2->cache->Connect(0, kData2Key, "ann", "secret", 0, connector, &conn) != GX_OK) {
      state.SkipWithError("no connection");
      break;
    }
    UseConnection(conn);
    conn->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
void Data2TearDown(const benchmark::State&) {
  delete g_data2;
  g_data2 = nullptr;
}

// 64 threads on one key of 8 connections.

struct PoolRound {
  double cyclesPerSecond;
  double p99Us;
};

// Runs `cycle` (one hand-out, use, give-back; it answers the wait for the
// connection in nanoseconds) on `threads` threads for `seconds`.
template <class Cycle>
PoolRound RunRound(int threads, double seconds, Cycle cycle) {
  std::atomic<bool> stop{false};
  std::atomic<int> ready{0};
  std::vector<std::vector<uint32_t>> waits(threads);
  std::vector<uint64_t> cycles(threads, 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      waits[t].reserve(1 << 20);
      ++ready;
      while (ready.load() < threads) std::this_thread::yield();
      while (!stop.load(std::memory_order_relaxed)) {
        const int64_t ns = cycle();
        if (ns < 0) continue;
        if (waits[t].size() < waits[t].capacity()) waits[t].push_back(static_cast<uint32_t>(std::min<int64_t>(ns, UINT32_MAX)));
        ++cycles[t];
      }
    });
  }
  while (ready.load() < threads) std::this_thread::yield();
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& th : pool) th.join();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::vector<uint32_t> all;
  uint64_t total = 0;
  for (int t = 0; t < threads; ++t) {
    all.insert(all.end(), waits[t].begin(), waits[t].end());
    total += cycles[t];
  }
  double p99 = 0;
  if (!all.empty()) {
    const size_t at = all.size() * 99 / 100;
    std::nth_element(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(at), all.end());
    p99 = all[at] / 1000.0;
  }
  return {total / elapsed, p99};
}

int64_t NanosSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
}

// The peer: eight connections behind one mutex and one condition variable.
struct BoundedPool {
  std::mutex mutex;
  std::condition_variable freed;
  std::vector<BenchConn*> free;
  BoundedPool() {
    for (int i = 0; i < 8; ++i) free.push_back(new BenchConn);
  }
  ~BoundedPool() {
    for (BenchConn* c : free) delete c;
  }
};

void RunPoolComparison() {
  const char* env = std::getenv("GX_BENCH_POOL_SECONDS");
  const double seconds = env ? std::atof(env) : 2.0;
  constexpr int kThreads = 64;
  std::printf("\n64 threads, one key, 8 connections (%.1f s rounds)\n", seconds);
  const char* side = std::getenv("GX_BENCH_POOL_SIDE");
  const bool runCache = !side || std::string(side) == "cache";
  const bool runPool = !side || std::string(side) == "pool";
  for (int round = 0; round < 2; ++round) {
    PoolRound cache{}, pool{};
    if (runCache) {
      Data2Cache data2(8);
      BenchConnector connector;  // its Open is shared by the threads
      cache = RunRound(kThreads, seconds, [&]() -> int64_t {
        const auto start = std::chrono::steady_clock::now();
        IGXDBConnection* conn = nullptr;
        if (data2.cache->Connect(0, kData2Key, "ann", "secret", 0, connector, &conn) != GX_OK) return -1;
        const int64_t ns = NanosSince(start);
        benchmark::DoNotOptimize(conn);
        conn->Release();
        return ns;
      });
    }
    if (runPool) {
      BoundedPool bounded;
      pool = RunRound(kThreads, seconds, [&]() -> int64_t {
        const auto start = std::chrono::steady_clock::now();
        BenchConn* conn;
        {
          std::unique_lock hold(bounded.mutex);
          bounded.freed.wait(hold, [&] { return !bounded.free.empty(); });
          conn = bounded.free.back();
          bounded.free.pop_back();
        }
        const int64_t ns = NanosSince(start);
        UseConnection(conn);
        {
          std::lock_guard hold(bounded.mutex);
          bounded.free.push_back(conn);
        }
        bounded.freed.notify_one();
        return ns;
      });
    }
    std::printf("round %d: GXConnCache %.0f cycles/s, p99 wait %.1f us; bounded pool %.0f cycles/s, p99 wait %.1f us;"
                " ratio %.2fx cycles, p99 %.2fx\n",
                round + 1, cache.cyclesPerSecond, cache.p99Us, pool.cyclesPerSecond, pool.p99Us,
                cache.cyclesPerSecond / pool.cyclesPerSecond, pool.p99Us > 0 ? cache.p99Us / pool.p99Us : 0.0);
  }
}

}  // namespace

BENCHMARK(KitHandOutGiveBack)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(FreeListHandOutGiveBack)->Threads(1)->Threads(16)->UseRealTime()->Teardown(FreeListTearDown);
BENCHMARK(SlottedListHandOutGiveBack)->Threads(1)->Threads(16)->UseRealTime()->Teardown(FreeListTearDown);
BENCHMARK(Data2CacheConnectRelease)->Threads(1)->Threads(16)->UseRealTime()->Teardown(Data2TearDown);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!std::getenv("GX_BENCH_NO_POOL")) RunPoolComparison();
  return 0;
}
