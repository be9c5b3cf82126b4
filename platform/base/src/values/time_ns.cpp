// GXGetTimeNS: the monotonic clock, so durations survive changes of the wall clock.
#include <chrono>

#include "gx/value.h"

uint64_t GXGetTimeNS() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
}
