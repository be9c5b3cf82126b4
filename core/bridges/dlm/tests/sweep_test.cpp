// Every static native of com.tavoware.dlm.GXContext with a first argument
// that holds no context: null, a COM without a pointer, a COM whose object
// is no context. Each answers null, 0 or GXE_NOTAVAILABLE and calls nothing.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

using Sweep = NativeSweepTest;

TEST_F(Sweep, StaticNativesWithoutAContext) {
  constexpr int kNatives = 25, kCodes = 7;
  CountingObject plain;
  HObject* empty = GXJavaConstructor("com/tavoware/types/COM");
  HObject* other = GXJavaConstructorCOM("com/tavoware/types/COM", &plain);
  ASSERT_NE(empty, nullptr);
  ASSERT_NE(other, nullptr);
  for (HObject* first : {static_cast<HObject*>(nullptr), empty, other})
    CheckLines("GXContext", StaticSweepLines("com/tavoware/dlm/GXContext", first), kNatives, kCodes);
  execute_java_dynamic_method(m_ee, other, "COMClear", "()I");
  EXPECT_EQ(plain.refs, 1) << "every lookup gave its reference back";
}

}  // namespace
