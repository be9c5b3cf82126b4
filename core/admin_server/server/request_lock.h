// The lock that serves administration requests one at a time for the
// whole process. A request that waits for an engine or a peer lets it go
// for the wait (RequestLock::Released), so a target that does not answer
// holds up only the requests that wait for that target.
#pragma once

#include <atomic>
#include <mutex>
#include <thread>

namespace gx::tas {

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
  // it; its end takes it back as deep as it was.
  class Released {
   public:
    explicit Released(RequestLock& lock) : m_lock(lock) {
      if (m_lock.m_owner.load(std::memory_order_relaxed) != std::this_thread::get_id()) return;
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
