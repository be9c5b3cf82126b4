// The transaction manager's latched hash table (64 buckets, a latch each)
// beside 64 shards of std::unordered_map, each with a std::mutex, in the
// same run: lookups (the latch handed to the caller, then unlocked, as the
// manager's callers do) and insert + remove of a key of the thread's own,
// on 1 and 16 threads, over 128 and 1,024 live keys (2 and 16 a bucket).
#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>
#include <unordered_map>

#include "latched_table.h"

namespace {

constexpr int kBuckets = 64;

// The element holds its own key, and getKey returns the address of that member, so the pointer is
// good only while the element lives.
class Elt : public BvHtElt {
 public:
  explicit Elt(int32_t k) : key(k) {}
  BvHtKey* getKey() override { return &key; }
  BvHtKey key;
};

template <int kLive>
struct Table {
  BvHashTable table{kBuckets};
  Table() {
    for (int i = 0; i < kLive; ++i) table.insertElt(new Elt(i), 3, nullptr);
  }
};

// The 64-byte alignment keeps the mutexes of neighbouring shards off one cache line of that size,
// so threads on different shards do not slow each other by false sharing.
struct alignas(64) Shard {
  std::mutex mutex;
  std::unordered_map<int32_t, std::unique_ptr<int>> map;
};
template <int kLive>
struct Shards {
  Shard shards[kBuckets];
  Shards() {
    for (int i = 0; i < kLive; ++i) shards[i % kBuckets].map.emplace(i, std::make_unique<int>(i));
  }
  // The cast to unsigned keeps the index in range for a negative key too: -1 becomes 4294967295,
  // which gives shard 63.
  Shard& Of(int32_t k) { return shards[static_cast<uint32_t>(k) % kBuckets]; }
};

template <int kLive>
Table<kLive>& TheTable() {
  // Made once, even when 16 threads arrive together, and never deleted. Lookup and insert-remove
  // runs with the same kLive share it, so a run must leave the live keys as it found them.
  static auto* t = new Table<kLive>;
  return *t;
}
template <int kLive>
Shards<kLive>& TheShards() {
  static auto* s = new Shards<kLive>;
  return *s;
}

template <int kLive>
void BM_LatchedLookup(benchmark::State& state) {
  auto& t = TheTable<kLive>();
  int32_t k = static_cast<int32_t>(state.thread_index() * 61);
  for (auto _ : state) {
    BvHtKey key(k);
    BvLatch* latch = nullptr;
    benchmark::DoNotOptimize(t.table.lookupElt(&key, 1, &latch));
    latch->Unlock();
    k = (k + 1) % kLive;
  }
}
// Wall time counts the time a thread spends blocked on a latch, which CPU time would leave out.
BENCHMARK_TEMPLATE(BM_LatchedLookup, 128)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LatchedLookup, 1024)->Threads(1)->Threads(16)->UseRealTime();

template <int kLive>
void BM_ShardedMapLookup(benchmark::State& state) {
  auto& s = TheShards<kLive>();
  // Starts are 61 keys apart. Thread 15 starts at 915, so with 128 live keys its first find
  // misses; the wrap then takes it to 916 % 128 = 20.
  int32_t k = static_cast<int32_t>(state.thread_index() * 61);
  for (auto _ : state) {
    Shard& shard = s.Of(k);
    {
      std::lock_guard lock(shard.mutex);
      auto it = shard.map.find(k);
      benchmark::DoNotOptimize(it == shard.map.end() ? nullptr : it->second.get());
    }
    k = (k + 1) % kLive;
  }
}
BENCHMARK_TEMPLATE(BM_ShardedMapLookup, 128)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ShardedMapLookup, 1024)->Threads(1)->Threads(16)->UseRealTime();

template <int kLive>
void BM_LatchedInsertRemove(benchmark::State& state) {
  auto& t = TheTable<kLive>();
  // Keys start above the live ones and a million apart: with 128 live keys, thread 2 begins at
  // 2000128.
  int32_t k = kLive + static_cast<int32_t>(state.thread_index()) * 1000000;
  for (auto _ : state) {
    t.table.insertElt(new Elt(k), 3, nullptr);
    BvHtKey key(k);
    // The removed element comes back to the caller, who frees it here.
    delete t.table.removeElt(&key, 3, nullptr);
    ++k;
  }
}
BENCHMARK_TEMPLATE(BM_LatchedInsertRemove, 128)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK_TEMPLATE(BM_LatchedInsertRemove, 1024)->Threads(1)->Threads(16)->UseRealTime();

template <int kLive>
void BM_ShardedMapInsertRemove(benchmark::State& state) {
  auto& s = TheShards<kLive>();
  int32_t k = kLive + static_cast<int32_t>(state.thread_index()) * 1000000;
  for (auto _ : state) {
    // One shard serves both steps, but the mutex is released between them, to match the two
    // separate calls on the latched table.
    Shard& shard = s.Of(k);
    {
      std::lock_guard lock(shard.mutex);
      shard.map.emplace(k, std::make_unique<int>(k));
    }
    {
      std::lock_guard lock(shard.mutex);
      shard.map.erase(k);
    }
    ++k;
  }
}
BENCHMARK_TEMPLATE(BM_ShardedMapInsertRemove, 128)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK_TEMPLATE(BM_ShardedMapInsertRemove, 1024)->Threads(1)->Threads(16)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
