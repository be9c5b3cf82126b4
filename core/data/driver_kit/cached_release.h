// The release of a classic driver's connection that its module's cache may
// hold. A cached connection's count changes under the cache lock (taking a
// free entry does too), or without it when only the thread that kept it in
// its own slot can reach it; the last user's release goes to its item while
// the count is still 1, through this thread's own slot when it can.
#pragma once
#include <cstdint>

#include "driver_kit/conn_cache.h"
#include "gx/basic.h"

// destroy deletes the connection (its destructor is its own).
template <class Module, class Conn, class Destroy>
unsigned long GXReleaseCachedConn(Conn* conn, GXBasic& ref, const GXCacheEntry& entry, Module* module,
                                  Destroy destroy) {
  if (entry.item) {
    const uint32_t now = module->CacheNowSeconds();  // read before the lock, not under it
    if (ref.RefCount() == 1 && module->ConnCache().GiveBackLocal(conn, now)) return 0;
    auto hold = module->ConnCache().Hold();
    if (ref.RefCount() == 1) {
      static_cast<typename Module::CacheItem*>(entry.item)->RemoveEntry(entry.slot, now);
      return 0;
    }
    return ref.DecrRefCount();
  }
  const unsigned long n = ref.DecrRefCount();
  if (n == 0) destroy();
  return n;
}
