// Every native of com.tavoware.rlop called with null and zero arguments on
// an object that holds no pointer, and on one whose object answers none of
// the package's interfaces: null or GXE_NOTAVAILABLE, nothing called, every native
// bound. (initnative makes the swept object the store and answers 0: a
// program of its own.)
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

const SweepClass kClasses[] = {
    {"rlop/ObjectPoolManager", 5, 2},
    {"rlop/ObjectPool", 2, 1},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) { SweepClasses("com/tavoware/", kClasses); }

}  // namespace
