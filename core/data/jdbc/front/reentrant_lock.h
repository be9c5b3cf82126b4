// A lock that the thread holding it may take again (the scrolling operations
// of a result set call one another). The uncontended path is one
// compare-and-swap to take it and one exchange to give it back, inline: a
// result set takes it around every getter, so its cost is paid per value.
#pragma once

#include <atomic>
#include <thread>

class GXReentrantLock {
 public:
  void lock() {
    const std::thread::id me = std::this_thread::get_id();
    // Only this thread ever stores its own id here, so a relaxed load that
    // finds it is this thread's own earlier store.
    if (m_owner.load(std::memory_order_relaxed) == me) {
      ++m_depth;
      return;
    }
    int expected = 0;
    if (!m_state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) LockContended();
    m_owner.store(me, std::memory_order_relaxed);
    m_depth = 1;
  }
  void unlock() {
    if (--m_depth) return;
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    if (m_state.exchange(0, std::memory_order_release) == kWaiters) m_state.notify_one();
  }

 private:
  static constexpr int kWaiters = 2;  // 0 free, 1 taken, 2 taken with threads waiting
  void LockContended() {
    while (m_state.exchange(kWaiters, std::memory_order_acquire) != 0) m_state.wait(kWaiters, std::memory_order_relaxed);
  }

  std::atomic<int> m_state{0};
  std::atomic<std::thread::id> m_owner{};
  unsigned m_depth = 0;
};
