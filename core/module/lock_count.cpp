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

// Never goes below 0. Every object counted holds one, so a decrement finds
// the count above 0 but for a surplus call: one subtraction (no read of the
// shared word before it, nor a loop of compare-and-swaps that the library's
// threads retry against each other); a surplus call puts its 1 back.
GX_EXPORT uint32_t GXDllLockDec() {
  const uint32_t n = g_cLock.fetch_sub(1, std::memory_order_acq_rel);
  if (n > 0) return n - 1;
  g_cLock.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

GX_EXPORT uint32_t GXDllCanUnload() { return g_cLock.load(std::memory_order_relaxed) > 0 ? 1 : 0; }

}
