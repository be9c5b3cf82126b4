// The stripes of locks that guard native pointers held by Java objects.
//
// A stripe is a short spin lock (the locked parts read a field and take a
// reference): a waiter spins a little, then yields the processor.
#include <atomic>
#include <cstdint>
#include <thread>

#include "gxjvm.h"

namespace {

constexpr size_t kStripes = 64;

struct alignas(64) Stripe {
  std::atomic<bool> held{false};
};
Stripe g_stripes[kStripes];

Stripe& StripeOf(const void* pointer) {
  auto bits = reinterpret_cast<uintptr_t>(pointer);
  bits ^= bits >> 17;
  bits *= 0x9E3779B97F4A7C15ull;
  return g_stripes[(bits >> 40) % kStripes];
}

}  // namespace

void GXJvmLockPointer(const void* pointer) {
  Stripe& s = StripeOf(pointer);
  for (int spins = 0;; ++spins) {
    if (!s.held.load(std::memory_order_relaxed) && !s.held.exchange(true, std::memory_order_acquire)) return;
    if (spins > 64) std::this_thread::yield();
  }
}

void GXJvmUnlockPointer(const void* pointer) { StripeOf(pointer).held.store(false, std::memory_order_release); }
