// Every native of com.tavoware.data called with null and zero arguments on
// an object that holds no pointer, and on one whose object answers none of
// the package's interfaces: no crash, no misuse of JNI, each kind's answer.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "counting_object.h"
#include "gxjb_test_vm.h"

namespace {

// Each class with the number of its natives and of those that answer a
// result code (0x8024000D here); every other int native answers 0.
const struct {
  const char* name;
  int natives;
  int codes;
} kClasses[] = {
    {"DataModule", 9, 0},  {"DataModuleBC", 2, 1}, {"DataConn", 22, 8}, {"Query", 18, 9},
    {"QueryCopy", 2, 0},   {"PreparedQuery", 6, 1}, {"CallableStmt", 12, 3}, {"ResultSet", 34, 5},
    {"Column", 7, 0},      {"Table", 28, 16},       {"Sequence", 7, 1},     {"SequenceMgr", 2, 0},
    {"Error", 4, 0},
};

class Sweep : public BridgeTest {
 protected:
  // The sweep's lines for the object.
  std::vector<std::string> Lines(HObject* target) {
    jobject got = reinterpret_cast<jobject>(execute_java_static_method(
        m_ee, Class("gxjbtest/NativeSweep"), "sweep", "(Ljava/lang/Object;)[Ljava/lang/String;", target));
    std::vector<std::string> out;
    auto array = static_cast<jobjectArray>(got);
    for (jsize i = 0; array && i < Env()->GetArrayLength(array); ++i)
      out.push_back(Text(GXJvmHandle<Hjava_lang_String>(Env()->GetObjectArrayElement(array, i))));
    return out;
  }
  void Check(const char* cls, HObject* target, int natives, int codes) {
    const std::vector<std::string> lines = Lines(target);
    EXPECT_EQ(static_cast<int>(lines.size()), natives) << cls;
    int codeAnswers = 0;
    for (const std::string& line : lines) {
      const std::string answer = line.substr(line.find('=') + 1);
      if (line == "moveTonative=-1") continue;
      if (answer == std::to_string(static_cast<jint>(0x8024000D))) {
        ++codeAnswers;
        continue;
      }
      EXPECT_TRUE(answer == "null" || answer == "false" || answer == "0" || answer == "0.0")
          << cls << "." << line;
    }
    EXPECT_EQ(codeAnswers, codes) << cls;
  }
};

TEST_F(Sweep, NativesOfObjectsWithoutAPointer) {
  for (const auto& c : kClasses) {
    const std::string name = std::string("com/tavoware/data/") + c.name;
    HObject* target = GXJavaConstructor(name.c_str());
    ASSERT_NE(target, nullptr) << name;
    Check(c.name, target, c.natives, c.codes);
  }
}

TEST_F(Sweep, NativesOfObjectsWithoutTheirInterface) {
  CountingObject plain;
  for (const auto& c : kClasses) {
    const std::string name = std::string("com/tavoware/data/") + c.name;
    HObject* target = GXJavaConstructorCOM(name.c_str(), &plain);
    ASSERT_NE(target, nullptr) << name;
    Check(c.name, target, c.natives, c.codes);
    execute_java_dynamic_method(m_ee, target, "COMClear", "()I");
  }
  EXPECT_EQ(plain.refs, 1) << "every lookup gave its reference back";
}

}  // namespace
