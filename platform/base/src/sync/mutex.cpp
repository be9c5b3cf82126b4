// mutex_t calls: plain locking over the pthread mutex, and re-entrant locking
// that counts nested acquisitions by the owning thread.
//
// The owner word is read without the mutex: a thread can only ever find its
// own id there if it stored it itself and has not yet cleared it, so relaxed
// atomic access is enough to tell "I hold it" from "someone else may".
#include <cerrno>

#include "gx/sync.h"

int mutex_init(mutex_t* mutex) {
  if (!mutex) return EINVAL;
  mutex->owner.store(std::thread::id(), std::memory_order_relaxed);
  mutex->depth = 0;
  pthread_mutexattr_t adaptive;
  pthread_mutexattr_init(&adaptive);
  pthread_mutexattr_settype(&adaptive, PTHREAD_MUTEX_ADAPTIVE_NP);
  int rc = pthread_mutex_init(&mutex->handle, &adaptive);
  pthread_mutexattr_destroy(&adaptive);
  return rc;
}

int mutex_destroy(mutex_t* mutex) {
  if (!mutex) return EINVAL;
  return pthread_mutex_destroy(&mutex->handle);
}

int mutex_lock(mutex_t* mutex) {
  if (!mutex) return EINVAL;
  return pthread_mutex_lock(&mutex->handle);
}

int mutex_unlock(mutex_t* mutex) {
  if (!mutex) return EINVAL;
  return pthread_mutex_unlock(&mutex->handle);
}

namespace {

bool HeldByMe(const mutex_t* mutex) {
  return mutex->owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

}  // namespace

int gxmutex_lock(mutex_t* mutex) {
  if (!mutex) return EINVAL;
  if (HeldByMe(mutex)) {
    ++mutex->depth;
    return 0;
  }
  if (int rc = pthread_mutex_lock(&mutex->handle)) return rc;
  mutex->owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
  mutex->depth = 1;
  return 0;
}

int gxmutex_unlock(mutex_t* mutex) {
  if (!mutex) return EINVAL;
  if (!HeldByMe(mutex)) return EPERM;
  if (--mutex->depth > 0) return 0;
  mutex->owner.store(std::thread::id(), std::memory_order_relaxed);
  return pthread_mutex_unlock(&mutex->handle);
}
