// ListLock: the lock of one value list, on the standard atomic wait and
// notify. A list is locked for a few dozen nanoseconds per call: locking is
// one atomic exchange, unlocking a release store and a look whether anyone
// waits; a thread that finds the list locked sleeps in the kernel until it
// is released, instead of spinning or polling.
#pragma once

#include <atomic>

// Internal to libgxbase: hidden, so calls between its files bind directly.
#pragma GCC visibility push(hidden)

namespace gx::values {

class ListLock {
 public:
  void lock() {
    while (m_locked.test_and_set(std::memory_order_acquire)) m_locked.wait(true, std::memory_order_relaxed);
  }
  void unlock() {
    m_locked.clear(std::memory_order_release);
    m_locked.notify_one();
  }

 private:
  std::atomic_flag m_locked;
};

}  // namespace gx::values

#pragma GCC visibility pop
