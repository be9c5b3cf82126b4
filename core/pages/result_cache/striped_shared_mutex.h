// StripedSharedMutex: a reader/writer lock for a structure that every
// request reads and almost nothing changes. Readers take one of several
// stripes (a fixed one per thread), so readers on different cores do not
// fight over one lock word; a writer takes every stripe, in order. It meets
// the SharedMutex requirements, so std::shared_lock and std::unique_lock
// work with it. Not re-entrant.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <shared_mutex>

class StripedSharedMutex {
 public:
  void lock_shared() { m_stripes[Mine()].m.lock_shared(); }
  void unlock_shared() { m_stripes[Mine()].m.unlock_shared(); }
  void lock() {
    for (Stripe& s : m_stripes) s.m.lock();
  }
  void unlock() {
    for (auto it = m_stripes.rbegin(); it != m_stripes.rend(); ++it) it->m.unlock();
  }

 private:
  static constexpr std::size_t kStripes = 16;
  struct alignas(64) Stripe {
    std::shared_mutex m;
  };

  // Threads take stripes in turn as they first read, so that up to
  // kStripes threads each have one to themselves.
  static std::size_t Mine() {
    static std::atomic<std::size_t> next{0};
    thread_local const std::size_t mine = next.fetch_add(1, std::memory_order_relaxed) % kStripes;
    return mine;
  }

  std::array<Stripe, kStripes> m_stripes;
};
