// GXSYNC_SET: the one way holders swap a shared service pointer.
#include <utility>

#include "gx/sync.h"

IGXObject* GXSYNC_SET(void** slot, IGXObject* newValue, mutex_t* mutex) {
  if (!slot) return nullptr;
  if (mutex) gxmutex_lock(mutex);
  void* previous = std::exchange(*slot, static_cast<void*>(newValue));
  if (mutex) gxmutex_unlock(mutex);
  return static_cast<IGXObject*>(previous);
}
