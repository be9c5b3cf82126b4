// A weighted random position of the base library, for choices over a list
// kept best first (the load balancer's candidates).
#pragma once

#include <cstdint>

// A position from 1 to n: position k with weight n - k + 1, so the first is
// n times as likely as the last. n of 0 or 1 gives 1. Each thread has its
// own state (no lock, no shared line).
uint32_t GXGenWeightedRandom(uint32_t n);

// Tests replace the choice with their own (null restores it). The function
// is called with n >= 2 and must answer 1..n.
using GXWeightedRandomFn = uint32_t (*)(uint32_t n);
void GXSetWeightedRandomForTests(GXWeightedRandomFn fn);
