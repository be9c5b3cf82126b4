// The waiting side of ListLock.
#include "list_lock.h"

#include <chrono>
#include <thread>

namespace gx::values {
namespace {

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

void ListLock::LockContended() {
  constexpr int kSpins = 100;
  constexpr int kYields = 50;
  for (int round = 0;; ++round) {
    if (try_lock()) return;
    if (round < kSpins) {
      CpuRelax();
    } else if (round < kSpins + kYields) {
      std::this_thread::yield();
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
  }
}

}  // namespace gx::values
