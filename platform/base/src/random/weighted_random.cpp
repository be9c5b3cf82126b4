// Position k of 1..n drawn with weight n - k + 1. Counted from the back
// (j = n - k + 1 has weight j), the weights up to j sum to j(j+1)/2, so a
// uniform r in [0, n(n+1)/2) falls on the smallest j with j(j+1)/2 > r.
#include "gx/weighted_random.h"

#include <atomic>
#include <cmath>
#include <random>

namespace {

std::atomic<GXWeightedRandomFn> g_override{nullptr};

// splitmix64: small state, fast, good enough for spreading load.
uint64_t NextRandom() {
  static thread_local uint64_t state = [] {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  }();
  uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

uint64_t Triangle(uint64_t j) { return j * (j + 1) / 2; }

}  // namespace

uint32_t GXGenWeightedRandom(uint32_t n) {
  if (n <= 1) return 1;
  if (GXWeightedRandomFn fn = g_override.load(std::memory_order_relaxed)) {
    const uint32_t k = fn(n);
    return k >= 1 && k <= n ? k : 1;
  }
  const uint64_t total = Triangle(n);
  // Multiply-shift keeps the draw unbiased enough for n(n+1)/2 < 2^63.
  const uint64_t r = static_cast<uint64_t>((static_cast<unsigned __int128>(NextRandom()) * total) >> 64);
  uint64_t j = static_cast<uint64_t>((std::sqrt(8.0 * static_cast<double>(r) + 1.0) - 1.0) / 2.0);
  while (j > 0 && Triangle(j) > r) --j;  // the square root may land one off either way
  while (Triangle(j + 1) <= r) ++j;
  return static_cast<uint32_t>(n - j);  // j counts whole weights below r: back position j + 1
}

void GXSetWeightedRandomForTests(GXWeightedRandomFn fn) { g_override.store(fn, std::memory_order_relaxed); }
