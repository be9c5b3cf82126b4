// GXShardedMap: a map from 64-bit keys spread over shards, each with its own
// mutex, so that threads adding and removing different keys (requests by
// their ids) seldom wait for one another. Each call works on one shard
// under its mutex; what the callback returns is returned.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

template <class Value, size_t kShards = 16>
class GXShardedMap {
 public:
  using Map = std::unordered_map<uint64_t, Value>;

  // f(map) under the mutex of the shard that holds `key`.
  template <class F>
  decltype(auto) With(uint64_t key, F&& f) {
    Shard& shard = m_shards[ShardOf(key)];
    std::lock_guard<std::mutex> hold(shard.mutex);
    return f(shard.map);
  }
  template <class F>
  decltype(auto) With(uint64_t key, F&& f) const {
    const Shard& shard = m_shards[ShardOf(key)];
    std::lock_guard<std::mutex> hold(shard.mutex);
    return f(static_cast<const Map&>(shard.map));
  }
  // f(map) for each shard in turn, each under its own mutex (not one moment
  // for the whole map).
  template <class F>
  void EachShard(F&& f) {
    for (Shard& shard : m_shards) {
      std::lock_guard<std::mutex> hold(shard.mutex);
      f(shard.map);
    }
  }
  template <class F>
  void EachShard(F&& f) const {
    for (const Shard& shard : m_shards) {
      std::lock_guard<std::mutex> hold(shard.mutex);
      f(static_cast<const Map&>(shard.map));
    }
  }
  size_t Size() const {
    size_t n = 0;
    EachShard([&](const Map& map) { n += map.size(); });
    return n;
  }

 private:
  // Ids count up, so their low bits spread them; the high half is folded in
  // for keys that differ there only.
  static size_t ShardOf(uint64_t key) { return static_cast<size_t>((key ^ (key >> 32)) % kShards); }

  struct alignas(64) Shard {  // a cache line each, so the mutexes do not share one
    mutable std::mutex mutex;
    Map map;
  };
  std::array<Shard, kShards> m_shards;
};
