// The VM of a test program of the bridges: one per program, started before
// its first test with -Xcheck:jni (a misuse of JNI is reported, and the test
// fails on the report), the jars that GX_JVM_CLASS_PATH lists on its class
// path and the build's libraries (GX_JVM_LIBRARY_PATH) on its library path.
// The program's own copy of the helper set is loaded once the VM is up.
//
// A test holds a GXJvmCallScope (BridgeTest does) so that the local
// references it makes are freed with it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "gx/results.h"
#include "gxjvm.h"
#include "jxhelper.h"

class GXBridgeTestVM : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* classPath = std::getenv("GX_JVM_CLASS_PATH");
    const char* libraryPath = std::getenv("GX_JVM_LIBRARY_PATH");
    ASSERT_TRUE(classPath && libraryPath) << "GX_JVM_CLASS_PATH and GX_JVM_LIBRARY_PATH name the jars and libraries";
    const std::string cp = std::string("-Djava.class.path=") + classPath;
    const std::string lp = std::string("-Djava.library.path=") + libraryPath;
    const char* options[] = {"-Xcheck:jni", cp.c_str(), lp.c_str()};
    ASSERT_EQ(GXJvmStart(options, 3), GX_OK);
    ASSERT_TRUE(GXJavaKitLoad(GXJvmEnv(EE()))) << "the shared Java types are on the class path";
  }
};

inline ::testing::Environment* const gxBridgeTestVM = ::testing::AddGlobalTestEnvironment(new GXBridgeTestVM);

// A test with a call scope of its own on the main thread's environment.
class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ee = EE();
    ASSERT_NE(m_ee, nullptr);
    m_scope.emplace(GXJvmEnv(m_ee), 512);
  }
  void TearDown() override {
    EXPECT_FALSE(Env()->ExceptionCheck()) << "nothing left pending";
    Env()->ExceptionClear();
    m_scope.reset();
  }
  JNIEnv* Env() { return GXJvmEnv(m_ee); }
  ClassClass* Class(const char* name) {
    ClassClass* c = FindClass(m_ee, name, 1);
    EXPECT_NE(c, nullptr) << name;
    return c;
  }
  // A static method's object result as a handle.
  template <class Handle = HObject, class... Args>
  Handle* CallObject(const char* cls, const char* name, const char* signature, Args... args) {
    return GXJvmHandle<Handle>(
        reinterpret_cast<jobject>(execute_java_static_method(m_ee, Class(cls), name, signature, args...)));
  }
  // A Java string as native text, one byte a character.
  std::string Text(Hjava_lang_String* s) {
    if (!s) return "(null)";
    std::string out(static_cast<size_t>(javaStringLength(s)) + 1, '\0');
    javaString2CString(s, out.data(), static_cast<int>(out.size()));
    out.pop_back();
    return out;
  }

  ExecEnv* m_ee = nullptr;
  std::optional<GXJvmCallScope> m_scope;
};
