// Mutexes of the base library: the mutex_t type, its plain calls
// (mutex_lock/mutex_unlock), its re-entrant calls (gxmutex_lock/
// gxmutex_unlock), GXSYNC_SET for swapping a shared interface pointer, and
// GXMutexGuard for scoped locking in our own code.
//
// Every call returns 0 on success or an errno value (EINVAL for a null mutex).
#pragma once

#include <pthread.h>

#include <atomic>
#include <thread>

#include "gx/unknown.h"

// An operating-system mutex with the owner words that make gxmutex_lock
// re-entrant. It is usable as soon as it is constructed (a static mutex_t
// needs no start-up code); owners still call mutex_init and mutex_destroy.
// It spins a little before it sleeps: what it guards (service pointers,
// mostly) is held for a few instructions, and many threads read it.
struct mutex_t {
  pthread_mutex_t handle = PTHREAD_ADAPTIVE_MUTEX_INITIALIZER_NP;
  std::atomic<std::thread::id> owner{};  // set only while held through gxmutex_lock
  unsigned long depth = 0;               // gxmutex_lock nesting of the owner

  mutex_t() = default;
  mutex_t(const mutex_t&) = delete;
  mutex_t& operator=(const mutex_t&) = delete;
};

int mutex_init(mutex_t* mutex);
// EBUSY while the mutex is held.
int mutex_destroy(mutex_t* mutex);

// Plain locking: not re-entrant (a thread that holds the mutex and locks it
// again waits for itself).
int mutex_lock(mutex_t* mutex);
int mutex_unlock(mutex_t* mutex);

// Re-entrant locking: the thread that holds the mutex through gxmutex_lock
// may take it again; it is released at the matching last gxmutex_unlock.
// gxmutex_unlock from a thread that does not hold it that way: EPERM, and the
// mutex is left as it was. Do not mix the two kinds of calls on one holding.
int gxmutex_lock(mutex_t* mutex);
int gxmutex_unlock(mutex_t* mutex);

// Stores `newValue` (already counted by the caller, or null) in `*slot` under
// `mutex` and returns the pointer it replaced, whose reference passes to the
// caller (who releases it). The mutex is taken with gxmutex_lock, so a caller
// that already holds it that way may call this too. A null slot stores
// nothing and returns null; a null mutex swaps without locking. The slot is
// an interface pointer (IGXEventLog*, IGXQueue* ...), whose IGXObject base
// sits at its start, so the value may be stored and read back as either.
IGXObject* GXSYNC_SET(void** slot, IGXObject* newValue, mutex_t* mutex);

// Holds a mutex (re-entrantly, through gxmutex_lock) for one scope.
class GXMutexGuard {
 public:
  explicit GXMutexGuard(mutex_t& mutex) : m_mutex(mutex) { gxmutex_lock(&m_mutex); }
  ~GXMutexGuard() { gxmutex_unlock(&m_mutex); }

  GXMutexGuard(const GXMutexGuard&) = delete;
  GXMutexGuard& operator=(const GXMutexGuard&) = delete;

 private:
  mutex_t& m_mutex;
};
