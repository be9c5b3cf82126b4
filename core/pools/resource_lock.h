// ResourceLock: the re-entrant lock of the pool library (one in the manager,
// one in each pool, one in each request queue).
//
// The thread that holds it may take it again; it is let go at the matching
// last Unlock. It counts every first acquisition and every final release,
// so that a cursor can tell whether the holding it was reset in still
// lasts. An Unlock by a thread that does not hold it does nothing.
#pragma once

#include <atomic>

#include "gx/sync.h"
#include "gx/thread.h"

class ResourceLock {
 public:
  // The owner's thread object is found through `threads` (a lock made
  // before the thread service is known gets it through UseThreads, before
  // its first use).
  explicit ResourceLock(IGXModuleThread* threads = nullptr);
  ~ResourceLock();
  ResourceLock(const ResourceLock&) = delete;
  ResourceLock& operator=(const ResourceLock&) = delete;
  void UseThreads(IGXModuleThread* threads);

  void Lock();
  void Unlock();

  // Whether the calling thread holds the lock.
  bool HeldByCaller() const;
  // The owner's thread object (not counted) when the caller holds the lock,
  // else null: only the owner can tell who the owner is without a race.
  IGXThread* Owner() const;
  unsigned long Changes() const { return m_changes.load(std::memory_order_acquire); }

 private:
  IGXModuleThread* m_threads;  // not counted: its user holds it
  mutable mutex_t m_mutex;     // its owner word tells the holder
  unsigned long m_depth = 0;   // written by the holder only
  std::atomic<unsigned long> m_changes{0};
};

// The calling thread's object as `threads` gives it (not counted: it lasts
// as long as the thread), kept for the thread after the first call; null
// when `threads` is null or cannot give it.
IGXThread* PoolCurrentThread(IGXModuleThread* threads);

// Holds a ResourceLock for one scope.
class ResourceHold {
 public:
  explicit ResourceHold(ResourceLock& lock) : m_lock(lock) { m_lock.Lock(); }
  ~ResourceHold() { m_lock.Unlock(); }
  ResourceHold(const ResourceHold&) = delete;
  ResourceHold& operator=(const ResourceHold&) = delete;

 private:
  ResourceLock& m_lock;
};
