// GXWordLock: a mutex in one atomic word, for locks held for a few dozen
// nanoseconds on every call (a value list's, a request's). Locking is one
// compare-and-swap, unlocking one exchange, and only an unlock that finds a
// thread asleep on the lock makes the call that wakes it; a thread that
// finds it locked marks it contended and sleeps in the kernel until it is
// released, instead of spinning or polling (as a default std::mutex does,
// which costs a library call each way). Not re-entrant. Meets the standard
// Lockable requirements (std::lock_guard, std::unique_lock,
// std::condition_variable_any).
//
// The word is an int, the type the platform waits on directly: an
// atomic_flag would be waited on through the library's shared table of
// waiters, whose notify adds to a counter every lock of every thread
// shares, on each unlock.
#pragma once

#include <atomic>

class GXWordLock {
 public:
  GXWordLock() = default;
  GXWordLock(const GXWordLock&) = delete;
  GXWordLock& operator=(const GXWordLock&) = delete;

  void lock() {
    int free = kFree;
    if (m_state.compare_exchange_strong(free, kLocked, std::memory_order_acquire, std::memory_order_relaxed)) return;
    LockContended();
  }
  bool try_lock() {
    int free = kFree;
    return m_state.compare_exchange_strong(free, kLocked, std::memory_order_acquire, std::memory_order_relaxed);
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
