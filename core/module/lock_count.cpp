// The library-wide lock count: live objects of the library's classes plus the
// locks its class factories hold. Compiled into every module library, so each
// library has its own count.
//
// The objects count in stripes, one per processor (up to kStripes), each on
// a cache line of its own: an object made and let go on one processor
// changes only that processor's stripe, where one shared word would move
// between the processors of every thread that makes objects. The count that
// GXDllLockInc, GXDllLockDec and GXDllCanUnload give is the locks taken
// through them plus all the stripes.
#include <sched.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "gx/module_glue.h"

namespace {

constexpr size_t kStripes = 64;

std::atomic<int64_t> g_cLock{0};  // GXDllLockInc and GXDllLockDec (the factories' locks among them)

struct alignas(64) Stripe {
  std::atomic<int64_t> objects{0};  // made minus let go on the processors of this stripe (may be below 0)
};
Stripe g_stripes[kStripes];

int64_t Objects() {
  int64_t n = 0;
  for (const Stripe& stripe : g_stripes) n += stripe.objects.load(std::memory_order_acquire);
  return n;
}

uint32_t Clamped(int64_t n) { return n <= 0 ? 0 : n >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(n); }

}  // namespace

void GXDllLockObjects(int delta) {
  // The processor as the kernel last told this thread (no system call).
  const int cpu = sched_getcpu();
  Stripe& stripe = g_stripes[cpu > 0 ? static_cast<unsigned>(cpu) % kStripes : 0];
  stripe.objects.fetch_add(delta, delta > 0 ? std::memory_order_relaxed : std::memory_order_acq_rel);
}

extern "C" {

// A count left below 0 (surplus GXDllLockDec calls while objects lived, and
// then the objects went) counts as 0, and the next lock starts from 0.
GX_EXPORT uint32_t GXDllLockInc() {
  int64_t n = g_cLock.fetch_add(1, std::memory_order_relaxed) + 1 + Objects();
  if (n <= 0) {
    g_cLock.fetch_add(1 - n, std::memory_order_relaxed);
    n = 1;
  }
  return Clamped(n);
}

// Never goes below 0: a call that finds the count at 0 puts its 1 back.
GX_EXPORT uint32_t GXDllLockDec() {
  const int64_t n = g_cLock.fetch_sub(1, std::memory_order_acq_rel) - 1 + Objects();
  if (n >= 0) return Clamped(n);
  g_cLock.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

GX_EXPORT uint32_t GXDllCanUnload() { return g_cLock.load(std::memory_order_acquire) + Objects() > 0 ? 1 : 0; }

}
