// ListLock: the lock of one value list, on the standard atomic wait and
// notify. A list is locked for a few dozen nanoseconds per call: locking is
// one compare-and-swap on the list's own word, unlocking one exchange, and
// only an unlock that finds a thread asleep on the lock makes the call that
// wakes it. A thread that finds the list locked marks it contended and sleeps
// in the kernel until it is released, instead of spinning or polling.
//
// The word is an int, the type the platform waits on directly: an
// atomic_flag would be waited on through the library's shared table of
// waiters, whose notify adds to a counter every list of every thread shares,
// on each unlock.
#pragma once

#include <atomic>

// Internal to libgxbase: hidden, so calls between its files bind directly.
#pragma GCC visibility push(hidden)

namespace gx::values {

class ListLock {
 public:
  void lock() {
    int free = kFree;
    if (m_state.compare_exchange_strong(free, kLocked, std::memory_order_acquire, std::memory_order_relaxed)) return;
    LockContended();
  }
  void unlock() {
    if (m_state.exchange(kFree, std::memory_order_release) == kContended) m_state.notify_one();
  }

 private:
  enum : int { kFree = 0, kLocked = 1, kContended = 2 };

  // Taking the lock as contended is conservative: its unlock then wakes a
  // sleeper that may not be there, which costs a call and nothing else.
  void LockContended() {
    while (m_state.exchange(kContended, std::memory_order_acquire) != kFree)
      m_state.wait(kContended, std::memory_order_relaxed);
  }

  std::atomic<int> m_state{kFree};
};

}  // namespace gx::values

#pragma GCC visibility pop
