// The connection cache's hand-out and give-back of a cached connection, as
// the ODBC driver's connect and release paths do them (the thread's own slot
// first, then the cache lock, the item's lookup by key, its free entries),
// beside a minimal mutex-guarded free list doing the same work, and that
// list with a slot per thread in front of it (as the kit has), on 1 and 16
// threads. The driver reads the release time before it takes the lock; the
// clock here stands still, as the free list reads none. The kit's rounds
// hand the connection to UseConnection, whose calls odbc_instructions counts
// (the free list's rounds are counted by their two locks).
#include <benchmark/benchmark.h>

#include <mutex>
#include <utility>
#include <string>
#include <vector>

#include "driver_kit/conn_cache.h"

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

using Cache = GXConnCache<BenchModule, BenchConn>;

// What the caller does with the connection it got: nothing, out of line (a
// call the kit's rounds pay and the free list's do not).
[[gnu::noinline]] void UseConnection(BenchConn* conn) { benchmark::DoNotOptimize(conn); }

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

}  // namespace

BENCHMARK(KitHandOutGiveBack)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(FreeListHandOutGiveBack)->Threads(1)->Threads(16)->UseRealTime()->Teardown(FreeListTearDown);
BENCHMARK(SlottedListHandOutGiveBack)->Threads(1)->Threads(16)->UseRealTime()->Teardown(FreeListTearDown);
BENCHMARK_MAIN();
