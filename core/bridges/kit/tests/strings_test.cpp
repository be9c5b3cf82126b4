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

TEST_F(KitStrings, UTF8CrossesBothWaysAndWhatIsNoUTF8AsTheVmDecodesIt) {
  International(true);
  JNIEnv* env = Env();
  jclass stringClass = env->FindClass("java/lang/String");
  // The VM's own reading of the bytes (String(byte[])) and writing of the units (getBytes()).
  const auto vmString = [&](const std::string& bytes) {
    jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
    env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    jobject made = env->NewObject(stringClass, env->GetMethodID(stringClass, "<init>", "([B)V"), array);
    EXPECT_FALSE(env->ExceptionCheck());
    return GXJvmHandle<Hjava_lang_String>(made);
  };
  const auto vmBytes = [&](Hjava_lang_String* string) {
    auto array = static_cast<jbyteArray>(
        env->CallObjectMethod(GXJvmRef(string), env->GetMethodID(stringClass, "getBytes", "()[B")));
    EXPECT_FALSE(env->ExceptionCheck());
    std::string out(static_cast<size_t>(env->GetArrayLength(array)), '\0');
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(out.size()), reinterpret_cast<jbyte*>(out.data()));
    return out;
  };
  const struct {
    const char* text;
    const char* units;  // null: no UTF-8, read as the VM reads it
  } cases[] = {
      {"plain", "70,6c,61,69,6e"},
      {"\xC3\xA9t\xC3\xA9", "e9,74,e9"},
      {"\xE2\x82\xAC", "20ac"},
      {"\xEF\xBF\xBF", "ffff"},
      {"\xF0\x9F\x98\x80", "d83d,de00"},
      {"\xF4\x8F\xBF\xBF", "dbff,dfff"},
      {"a\x80", nullptr},              // a continuation byte first
      {"\xC0\xAF", nullptr},          // overlong
      {"\xE0\x80\xAF", nullptr},      // overlong
      {"\xED\xA0\x80", nullptr},      // an encoded surrogate
      {"\xF4\x90\x80\x80", nullptr},  // past U+10FFFF
      {"\xE2\x82", nullptr},          // cut short
      {"\xFF", nullptr},
  };
  for (const auto& c : cases) {
    Hjava_lang_String* s = GXMakeJavaString(c.text);
    ASSERT_NE(s, nullptr) << c.text;
    if (c.units) {
      EXPECT_EQ(Units(s), c.units) << c.text;
      EXPECT_EQ(Native(s), c.text) << "back the same bytes";
    } else {
      EXPECT_EQ(Units(s), Units(vmString(c.text))) << c.text;
    }
  }
  // A long text, past what the kit converts on the stack.
  std::string many;
  for (int i = 0; i < 600; ++i) many += "\xE2\x82\xAC";
  Hjava_lang_String* long_ = GXMakeJavaString(many.c_str());
  EXPECT_EQ(javaStringLength(long_), 600);
  EXPECT_EQ(Native(long_), many);
  // Units that are no UTF-16 (an unpaired surrogate) go out as the VM writes them.
  for (const std::vector<unsigned short>& units :
       {std::vector<unsigned short>{0x61, 0xD800, 0x62}, {0xDC00}, {0x61, 0xDBFF}}) {
    auto copy = units;
    Hjava_lang_String* s = GXMakeJavaString(copy.data(), static_cast<long>(copy.size()));
    EXPECT_EQ(Native(s), vmBytes(s)) << Units(s);
  }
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
