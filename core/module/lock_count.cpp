// The library-wide lock count: live objects of the library's classes plus the
// locks its class factories hold. Compiled into every module library, so each
// library has its own count.
#include <atomic>

#include "gx/module_glue.h"

namespace {
std::atomic<uint32_t> g_cLock{0};
}

extern "C" {

GX_EXPORT uint32_t GXDllLockInc() { return g_cLock.fetch_add(1, std::memory_order_relaxed) + 1; }

// Never goes below 0.
GX_EXPORT uint32_t GXDllLockDec() {
  uint32_t n = g_cLock.load(std::memory_order_relaxed);
  while (n > 0 && !g_cLock.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) {
  }
  return n > 0 ? n - 1 : 0;
}

GX_EXPORT uint32_t GXDllCanUnload() { return g_cLock.load(std::memory_order_relaxed) > 0 ? 1 : 0; }

}
