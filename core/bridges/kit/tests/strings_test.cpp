// The helper set's strings and arrays, with language support off, on with an
// environment, and on without one.
#include <gtest/gtest.h>

#include <cstring>
#include <cstdio>
#include <memory>
#include <vector>

#include "gx/nls.h"
#include "gx/ptr.h"
#include "gxjb_test_vm.h"

namespace {

class KitStrings : public BridgeTest {
 protected:
  void TearDown() override {
    GXSetThreadNLSEnvironment(nullptr);
    GXSetInternational(false);
    BridgeTest::TearDown();
  }
  // Language support on, with a UTF-8 environment for this thread or none.
  void International(bool withEnvironment) {
    GXSetInternational(true);
    if (!withEnvironment) return;
    GXNLSSettings settings;
    settings.charset = "UTF-8";
    GXPtr<IGXNLSEnvironment> environment;
    ASSERT_EQ(GXCreateNLSEnvironment(settings, environment.put()), GX_OK);
    GXSetThreadNLSEnvironment(environment.get());
  }
  // A Java string's characters in hex, "20ac,41".
  std::string Units(Hjava_lang_String* s) {
    std::vector<unicode> units(static_cast<size_t>(javaStringLength(s)));
    javaString2unicode(s, units.data(), static_cast<int>(units.size()));
    std::string out;
    char hex[8];
    for (unicode u : units) {
      std::snprintf(hex, sizeof hex, "%s%x", out.empty() ? "" : ",", u);
      out += hex;
    }
    return out;
  }
  Hjava_lang_String* Euro() { return CallObject<Hjava_lang_String>("gxkittest/KitProbe", "euro", "()Ljava/lang/String;"); }
  std::string Native(Hjava_lang_String* s) {
    std::unique_ptr<char[]> text(GXJavaStringToCString(s));
    return text ? text.get() : "(null)";
  }
};

TEST_F(KitStrings, WithoutLanguageSupportOneByteACharacter) {
  EXPECT_EQ(Native(Euro()), "\xAC") << "the low byte of U+20AC";
  EXPECT_EQ(Units(GXMakeJavaString("\xE9")), "e9");
  EXPECT_EQ(Native(GXMakeJavaString("")), "");
  EXPECT_EQ(javaStringLength(GXMakeJavaString("")), 0);
  EXPECT_EQ(Native(CallObject<Hjava_lang_String>("gxkittest/KitProbe", "withNul", "()Ljava/lang/String;")), "a")
      << "U+0000 ends the text";
  EXPECT_EQ(GXJavaStringToCString(nullptr), nullptr);
  EXPECT_EQ(GXMakeJavaString(static_cast<const char*>(nullptr)), nullptr);
  unsigned short units[] = {0x20AC, 0x41};
  EXPECT_EQ(Units(GXMakeJavaString(units, 2)), "20ac,41");
  EXPECT_EQ(GXMakeJavaString(static_cast<unsigned short*>(nullptr), 2), nullptr);
}

TEST_F(KitStrings, WithAnEnvironmentTheOperatingCharsetIsConverted) {
  International(true);
  const char euro[] = "\xE2\x82\xAC";
  Hjava_lang_String* s = GXMakeJavaString(euro);
  EXPECT_EQ(Units(s), "20ac");
  EXPECT_EQ(Native(s), euro);
  EXPECT_EQ(Native(Euro()), euro);
  EXPECT_EQ(javaStringLength(GXMakeJavaString("")), 0);
  EXPECT_EQ(Native(GXMakeJavaString("")), "");
}

TEST_F(KitStrings, WithoutAnEnvironmentTheBytesOfTheVmAreUsed) {
  International(false);
  testing::internal::CaptureStderr();
  const std::string back = Native(GXMakeJavaString("plain"));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(back, "plain") << "through getBytes and String(byte[])";
  EXPECT_EQ(said, "Unable to get thread NLSEnvironment !") << "said by the way to native text";
}

TEST_F(KitStrings, StringArraysEndWithANull) {
  const char* list[] = {"a", "b", nullptr};
  HArrayOfString* array = GXMakeJavaStringArray(list);
  ASSERT_NE(array, nullptr);
  JNIEnv* env = Env();
  ASSERT_EQ(env->GetArrayLength(GXJvmRef(array)), 3);
  EXPECT_EQ(env->GetObjectArrayElement(GXJvmRef(array), 2), nullptr);
  char** back = GXJavaStringArrayToCStringArray(array);
  ASSERT_NE(back, nullptr);
  EXPECT_STREQ(back[0], "a");
  EXPECT_STREQ(back[1], "b");
  EXPECT_EQ(back[2], nullptr);
  for (int i = 0; i < 3; ++i) delete[] back[i];
  delete[] back;

  const char* none[] = {nullptr};
  EXPECT_EQ(env->GetArrayLength(GXJvmRef(GXMakeJavaStringArray(none))), 1);
  EXPECT_EQ(GXMakeJavaStringArray(static_cast<const char**>(nullptr)), nullptr);
  EXPECT_EQ(GXJavaStringArrayToCStringArray(nullptr), nullptr);
}

TEST_F(KitStrings, ByteArrays) {
  JNIEnv* env = Env();
  HArrayOfByte* zeros = GXMakeJavaArrayOfByte(nullptr, 4);
  ASSERT_NE(zeros, nullptr);
  EXPECT_EQ(GXJavaArrayOfByteSize(zeros), 4);
  jbyte got[4] = {1, 1, 1, 1};
  env->GetByteArrayRegion(GXJvmRef(zeros), 0, 4, got);
  EXPECT_EQ(std::memcmp(got, "\0\0\0\0", 4), 0);

  const char bytes[] = "abcdef";
  HArrayOfByte* array = GXMakeJavaArrayOfByte(const_cast<char*>(bytes), 4);
  const unsigned char* inside = GXJavaUnhandArrayOfByte(array);
  ASSERT_NE(inside, nullptr);
  EXPECT_EQ(std::memcmp(inside, "abcd", 4), 0);

  GXJavaUnhandArrayOfByteAndAssign(zeros, bytes, 5);  // more than it holds: nothing
  GXJavaUnhandArrayOfByteAndAssign(zeros, nullptr, 2);
  env->GetByteArrayRegion(GXJvmRef(zeros), 0, 4, got);
  EXPECT_EQ(std::memcmp(got, "\0\0\0\0", 4), 0);
  GXJavaUnhandArrayOfByteAndAssign(zeros, bytes + 2, 4);
  env->GetByteArrayRegion(GXJvmRef(zeros), 0, 4, got);
  EXPECT_EQ(std::memcmp(got, "cdef", 4), 0);

  EXPECT_EQ(GXJavaArrayOfByteSize(nullptr), 0);
  EXPECT_EQ(GXJavaUnhandArrayOfByte(nullptr), nullptr);
  EXPECT_EQ(GXMakeJavaArrayOfByte(nullptr, -1), nullptr);
}

}  // namespace
