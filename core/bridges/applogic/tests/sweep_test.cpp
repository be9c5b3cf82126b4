// Every native of com.tavoware.applogic on objects whose native object
// answers none of the package's interfaces, and the builders' natives on
// builders that hold nothing: each kind's answer, every native bound. (An
// AppLogic that holds nothing makes its peer at its first hook: the driven
// test covers it.)
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutTheirInterfaceOrWithoutAPointer) {
  CountingObject plain;
  HObject* logic = GXJavaConstructorCOM("com/tavoware/applogic/AppLogic", &plain);
  ASSERT_NE(logic, nullptr);
  CheckSweep("AppLogic", logic, 48, 24);  // three of them data-access natives of its own
  execute_java_dynamic_method(m_ee, logic, "COMClear", "()I");
  // A builder makes its native object: given back, it holds nothing.
  const struct {
    const char* cls;
    const char* make;
    int natives;
  } builders[] = {{"com/tavoware/applogic/TemplateMapBasic", "()V", 2},
                  {"com/tavoware/applogic/TemplateDataBasic", "(Ljava/lang/String;)V", 3}};
  for (const auto& b : builders) {
    jclass cls = Env()->FindClass(b.cls);
    ASSERT_NE(cls, nullptr) << b.cls;
    jobject made = Env()->NewObject(cls, Env()->GetMethodID(cls, "<init>", b.make), Env()->NewStringUTF("rows"));
    ASSERT_NE(made, nullptr) << b.cls;
    execute_java_dynamic_method(m_ee, GXJvmHandle<HObject>(made), "COMClear", "()I");
    CheckSweep(b.cls, GXJvmHandle<HObject>(made), b.natives, b.natives);
    ASSERT_TRUE(GXJavaHoldPointer(GXJvmHandle<Hcom_tavoware_types_COM>(made), &plain)) << b.cls;
    CheckSweep(b.cls, GXJvmHandle<HObject>(made), b.natives, b.natives);
    execute_java_dynamic_method(m_ee, GXJvmHandle<HObject>(made), "COMClear", "()I");
  }
  EXPECT_EQ(plain.refs, 1);
}

}  // namespace
