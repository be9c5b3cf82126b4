// The C++ side of NativeSweep: a test that sweeps the natives of an object's
// class and checks each answer against its kind: null, false, 0 or 0.0, or
// GXE_NOTAVAILABLE for a native that answers a result code (counted per class).
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "counting_object.h"
#include "gxjb_test_vm.h"

// A class of a sweep, named below its package prefix, with the number of its
// natives and of those that answer a result code (GXE_NOTAVAILABLE here).
struct SweepClass {
  const char* name;
  int natives;
  int codes;
};

class NativeSweepTest : public BridgeTest {
 protected:
  // The sweep's lines ("method=answer") for the object.
  std::vector<std::string> SweepLines(HObject* target) {
    auto array = static_cast<jobjectArray>(reinterpret_cast<jobject>(execute_java_static_method(
        m_ee, Class("gxjbtest/NativeSweep"), "sweep", "(Ljava/lang/Object;)[Ljava/lang/String;", target)));
    return Lines(array);
  }
  std::vector<std::string> Lines(jobjectArray array) {
    std::vector<std::string> out;
    for (jsize i = 0; array && i < Env()->GetArrayLength(array); ++i)
      out.push_back(Text(GXJvmHandle<Hjava_lang_String>(Env()->GetObjectArrayElement(array, i))));
    return out;
  }
  // The lines of the static natives of `cls` (slash form), `first` the
  // first argument of each that takes one of its class.
  std::vector<std::string> StaticSweepLines(const char* cls, HObject* first) {
    jclass target = Env()->FindClass(cls);
    if (!target) {
      Env()->ExceptionClear();
      return {};
    }
    auto array = static_cast<jobjectArray>(reinterpret_cast<jobject>(
        execute_java_static_method(m_ee, Class("gxjbtest/NativeSweep"), "sweepStatic",
                                   "(Ljava/lang/Class;Ljava/lang/Object;)[Ljava/lang/String;", target, first)));
    return Lines(array);
  }
  // Sweeps the object: `natives` bound natives, `codes` of them answering
  // GXE_NOTAVAILABLE, every other answer a null or zero one, except the lines of
  // `allowed` ("moveTonative=-1").
  void CheckSweep(const char* cls, HObject* target, int natives, int codes, std::set<std::string> allowed = {}) {
    CheckLines(cls, SweepLines(target), natives, codes, allowed);
  }
  void CheckLines(const char* cls, const std::vector<std::string>& lines, int natives, int codes,
                  const std::set<std::string>& allowed = {}) {
    EXPECT_EQ(static_cast<int>(lines.size()), natives) << cls;
    int codeAnswers = 0;
    for (const std::string& line : lines) {
      if (allowed.count(line)) continue;
      const std::string answer = line.substr(line.find('=') + 1);
      if (answer == std::to_string(static_cast<jint>(GXE_NOTAVAILABLE))) {
        ++codeAnswers;
        continue;
      }
      EXPECT_TRUE(answer == "null" || answer == "false" || answer == "0" || answer == "0.0") << cls << "." << line;
    }
    EXPECT_EQ(codeAnswers, codes) << cls;
  }
  // Sweeps each class (`prefix` + name, in slash form) on an object that
  // holds no pointer and on one whose object answers none of its package's
  // interfaces; every lookup on the second gives its reference back.
  void SweepClasses(const char* prefix, std::span<const SweepClass> classes, const std::set<std::string>& allowed = {}) {
    CountingObject plain;
    for (const SweepClass& c : classes) {
      const std::string name = std::string(prefix) + c.name;
      HObject* empty = GXJavaConstructor(name.c_str());
      ASSERT_NE(empty, nullptr) << name;
      CheckSweep(c.name, empty, c.natives, c.codes, allowed);
      HObject* other = GXJavaConstructorCOM(name.c_str(), &plain);
      ASSERT_NE(other, nullptr) << name;
      CheckSweep(c.name, other, c.natives, c.codes, allowed);
      execute_java_dynamic_method(m_ee, other, "COMClear", "()I");
    }
    EXPECT_EQ(plain.refs, 1) << "every lookup gave its reference back";
  }
};
