// The old native calls in a real VM (started with -Xcheck:jni, so that a
// misuse of JNI stops the test): static calls by signature, classes and
// methods that are missing, exceptions taken and cleared, and threads
// attached on their first call.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "gx/results.h"
#include "gxjvm.h"
#include "test_vm.h"

namespace {

class VMCalls : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_EQ(GXStartTestVM(), GX_OK) << "GX_JVM_TEST_CLASSES names the test classes"; }

  void SetUp() override {
    m_ee = EE();
    ASSERT_NE(m_ee, nullptr);
    m_probe = FindClass(m_ee, "gxtest/JvmProbe", 1);
    ASSERT_NE(m_probe, nullptr);
  }

  std::string TakeException() {
    char text[256] = "";
    return GXJvmTakeException(m_ee, text, sizeof text) ? text : "";
  }

  ExecEnv* m_ee = nullptr;
  ClassClass* m_probe = nullptr;
};

TEST_F(VMCalls, StaticMethodsByTheirSignatures) {
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "isEven", "(I)Z", 4), 1);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "isEven", "(I)Z", 7), 0);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "record", "(IZ)V", 42, 1), 0);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "recorded", "()I"), 42);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "record", "(IZ)V", 42, 0), 0);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "recorded", "()I"), -42);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "twice", "(I)I", -21), -42);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "add", "(JJ)J", 1L << 40, 5L), (1L << 40) + 5);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "mix", "(BCSFD)S", 1, 2, 3, 4.5, 5.5), 15);
  EXPECT_EQ(exceptionOccurred(m_ee), 0);
  EXPECT_EQ(FindClass(m_ee, "gxtest/JvmProbe", 1), m_probe) << "a class is looked up once";
}

TEST_F(VMCalls, MissingClassesMethodsAndThrowsLeaveAnExceptionToTake) {
  struct Case {
    const char* name;
    const char* method;
    const char* signature;
    const char* exception;  // the start of its text
  };
  const Case cases[] = {
      {"no such method", "absent", "(I)I", "java.lang.NoSuchMethodError"},
      {"a signature that differs", "twice", "(J)J", "java.lang.NoSuchMethodError"},
      {"a method that throws", "thrower", "(I)I", "java.lang.IllegalStateException: probe failure 3"},
      {"a result it cannot take", "twice", "(I)D", "java.lang.IllegalArgumentException"},
      {"an unreadable signature", "twice", "(I", "java.lang.IllegalArgumentException"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(execute_java_static_method(m_ee, m_probe, c.method, c.signature, 3), 0);
    EXPECT_EQ(exceptionOccurred(m_ee), 1);
    EXPECT_EQ(TakeException().rfind(c.exception, 0), 0u);
    EXPECT_EQ(exceptionOccurred(m_ee), 0) << "taken means cleared";
  }
  EXPECT_EQ(FindClass(m_ee, "gxtest/Absent", 1), nullptr);
  EXPECT_EQ(TakeException().rfind("java.lang.NoClassDefFoundError", 0), 0u);

  // With an exception pending nothing more is called until it is handled.
  execute_java_static_method(m_ee, m_probe, "thrower", "(I)I", 1);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "twice", "(I)I", 4), 0);
  EXPECT_EQ(FindClass(m_ee, "gxtest/JvmProbe", 1), nullptr);
  exceptionDescribe(m_ee);
  EXPECT_EQ(exceptionOccurred(m_ee), 0) << "describing clears";
  execute_java_static_method(m_ee, m_probe, "thrower", "(I)I", 2);
  exceptionClear(m_ee);
  EXPECT_EQ(execute_java_static_method(m_ee, m_probe, "twice", "(I)I", 4), 8);
}

TEST_F(VMCalls, ANewThreadIsAttachedAsADaemonOnItsFirstCall) {
  ExecEnv* other = nullptr;
  long daemon = -1;
  std::thread t([&] {
    other = EE();
    ClassClass* probe = FindClass(other, "gxtest/JvmProbe", 1);
    daemon = execute_java_static_method(other, probe, "daemonThread", "()I");
    EXPECT_EQ(EE(), other) << "attached once";
  });
  t.join();
  EXPECT_NE(other, nullptr);
  EXPECT_NE(other, m_ee);
  EXPECT_EQ(daemon, 1);
  const char* options[] = {"-Xcheck:jni"};
  EXPECT_EQ(GXJvmStart(options, 1), GX_OK) << "a VM is there already";
}

}  // namespace
