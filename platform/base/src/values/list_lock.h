// ListLock: the lock of one value list. A list is locked for a few dozen
// nanoseconds per call, far less than a thread switch, and a std::mutex's
// unlock costs a second atomic read-modify-write on every call; this lock
// takes one atomic exchange to lock and a plain release store to unlock. A
// waiter spins briefly, then yields, then sleeps in short steps, so a holder
// that was preempted (or one copying a large byte block) is not starved of CPU.
#pragma once

#include <atomic>

// Internal to libgxbase: hidden, so calls between its files bind directly.
#pragma GCC visibility push(hidden)

namespace gx::values {

class ListLock {
 public:
  void lock() {
    if (!m_locked.exchange(true, std::memory_order_acquire)) return;
    LockContended();
  }
  bool try_lock() {
    return !m_locked.load(std::memory_order_relaxed) && !m_locked.exchange(true, std::memory_order_acquire);
  }
  void unlock() { m_locked.store(false, std::memory_order_release); }

 private:
  void LockContended();

  std::atomic<bool> m_locked{false};
};

}  // namespace gx::values

#pragma GCC visibility pop
