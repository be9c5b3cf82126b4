// The lock that serves administration requests one at a time for the
// whole process. A request that waits for an engine or a peer lets it go
// for the wait (RequestLock::Released), so a target that does not answer
// holds up only the requests that wait for that target.
//
// The locks of the engines, instances, peers, the peer table and the SNMP
// records rank below it: a request takes them under the request lock.
// They are RankedLocks, so a wait knows whether its thread holds one; such
// a thread keeps the request lock through the wait, because taking it back
// afterwards, with the other lock still held, would take the two in the
// opposite order, and another request that took the request lock in the
// meantime and then waits for that same lock would stand still with it.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace gx::tas {

// A recursive lock that ranks below the request lock: it counts, for each
// thread, how many of these the thread holds.
class RankedLock {
 public:
  void lock() {
    m_mutex.lock();
    ++t_held;
  }
  bool try_lock() {
    if (!m_mutex.try_lock()) return false;
    ++t_held;
    return true;
  }
  void unlock() {
    --t_held;
    m_mutex.unlock();
  }
  // Whether the calling thread holds any RankedLock.
  static bool HeldByThisThread() { return t_held > 0; }

 private:
  std::recursive_mutex m_mutex;
  static inline thread_local int t_held = 0;
};

class RequestLock {
 public:
  void lock() {
    m_mutex.lock();
    m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++m_depth;
  }
  bool try_lock() {
    if (!m_mutex.try_lock()) return false;
    m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++m_depth;
    return true;
  }
  void unlock() {
    if (--m_depth == 0) m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
  }

  // While it lives the calling thread holds none of the lock, when it held
  // it and holds no RankedLock; its end takes it back as deep as it was.
  class Released {
   public:
    explicit Released(RequestLock& lock) : m_lock(lock) {
      if (m_lock.m_owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) return;
      if (RankedLock::HeldByThisThread()) return;
      m_depth = m_lock.m_depth;
      for (int i = 0; i < m_depth; ++i) m_lock.unlock();
    }
    ~Released() {
      for (int i = 0; i < m_depth; ++i) m_lock.lock();
    }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;

   private:
    RequestLock& m_lock;
    int m_depth = 0;
  };

 private:
  std::recursive_mutex m_mutex;
  std::atomic<std::thread::id> m_owner{};
  int m_depth = 0;  // changed only by the owner
};

}  // namespace gx::tas
