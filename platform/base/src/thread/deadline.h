// Turning a time-out in seconds into a deadline on a clock without overflow.
#pragma once

#include <cstdint>

#include "gx/thread.h"

inline uint64_t GXDeadlineAfterSeconds(const GXClock& clock, unsigned long seconds) {
  const uint64_t now = clock.NowMs();
  const uint64_t room = GXClock::kNever - now;
  if (seconds >= room / 1000) return GXClock::kNever;
  return now + uint64_t{seconds} * 1000;
}
