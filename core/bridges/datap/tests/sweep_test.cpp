// Every native of com.tavoware.datap, com.tavoware.loadq and com.tavoware.sqlparse called with null and zero arguments on
// an object that holds no pointer, and on one whose object answers none of
// the package's interfaces: each kind's answer, every native bound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "counting_object.h"
#include "gxjb_test_vm.h"

namespace {

// Each class with the number of its natives and of those that answer a
// result code (0x8024000D here).
const struct {
  const char* name;
  int natives;
  int codes;
} kClasses[] = {
    {"datap/DataPModule", 1, 0},     {"datap/DataPModuleCC", 2, 1},  {"datap/DataPModuleELC", 2, 1},
    {"datap/HierQuery", 4, 2},       {"datap/HierResultSet", 15, 3}, {"datap/HierResultSetTD", 4, 2},
    {"datap/RSFilter", 30, 6},       {"datap/HierPreparedQuery", 0, 0}, {"loadq/LoadQueryModule", 3, 0},
    {"loadq/DataConnSet", 3, 2},     {"sqlparse/SQLParser", 2, 0},
};

class Sweep : public BridgeTest {
 protected:
  std::vector<std::string> Lines(HObject* target) {
    auto array = static_cast<jobjectArray>(reinterpret_cast<jobject>(execute_java_static_method(
        m_ee, Class("gxjbtest/NativeSweep"), "sweep", "(Ljava/lang/Object;)[Ljava/lang/String;", target)));
    std::vector<std::string> out;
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
      if (answer == std::to_string(static_cast<jint>(0x8024000D))) {
        ++codeAnswers;
        continue;
      }
      EXPECT_TRUE(answer == "null" || answer == "false" || answer == "0" || answer == "0.0") << cls << "." << line;
    }
    EXPECT_EQ(codeAnswers, codes) << cls;
  }
};

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) {
  CountingObject plain;
  for (const auto& c : kClasses) {
    const std::string name = std::string("com/tavoware/") + c.name;
    HObject* empty = GXJavaConstructor(name.c_str());
    ASSERT_NE(empty, nullptr) << name;
    Check(c.name, empty, c.natives, c.codes);
    HObject* other = GXJavaConstructorCOM(name.c_str(), &plain);
    ASSERT_NE(other, nullptr) << name;
    Check(c.name, other, c.natives, c.codes);
    execute_java_dynamic_method(m_ee, other, "COMClear", "()I");
  }
  EXPECT_EQ(plain.refs, 1);
}

}  // namespace
