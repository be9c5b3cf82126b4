// A process without a VM: the calls find none, load none, and answer as
// "no Java" without failing.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "gxjvm.h"

TEST(NoVM, CallsAnswerWithoutJava) {
  EXPECT_EQ(EE(), nullptr);
  EXPECT_EQ(FindClass(nullptr, "java/lang/String", 1), nullptr);
  EXPECT_EQ(execute_java_static_method(nullptr, nullptr, "m", "()I"), 0);
  EXPECT_EQ(exceptionOccurred(nullptr), 0);
  exceptionDescribe(nullptr);
  exceptionClear(nullptr);
  char text[8] = "x";
  EXPECT_FALSE(GXJvmTakeException(nullptr, text, sizeof text));
  EXPECT_STREQ(text, "x");
  const std::string library = std::string(GX_JVM_HOME) + "/lib/server/libjvm.so";
  EXPECT_EQ(dlopen(library.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "looking for a VM loaded none";
}
