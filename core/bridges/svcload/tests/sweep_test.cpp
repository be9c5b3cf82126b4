// The native of com.tavoware.svcload on an object that holds no pointer (it
// makes the object's module) and on one that holds another object (nothing
// is made): nothing pending, the lookup's reference given back.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

const SweepClass kClasses[] = {
    {"svcload/ServiceLoaderJ", 1, 0},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, TheNativeOfObjectsWithAndWithoutAPointer) { SweepClasses("com/tavoware/", kClasses); }

}  // namespace
