// Every native of com.tavoware.data called with null and zero arguments on
// an object that holds no pointer, and on one whose object answers none of
// the package's interfaces: no crash, no misuse of JNI, each kind's answer.
#include <gtest/gtest.h>

#include <string>

#include "counting_object.h"
#include "native_sweep.h"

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

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointer) {
  for (const auto& c : kClasses) {
    const std::string name = std::string("com/tavoware/data/") + c.name;
    HObject* target = GXJavaConstructor(name.c_str());
    ASSERT_NE(target, nullptr) << name;
    CheckSweep(c.name, target, c.natives, c.codes, {"moveTonative=-1"});
  }
}

TEST_F(Sweep, NativesOfObjectsWithoutTheirInterface) {
  CountingObject plain;
  for (const auto& c : kClasses) {
    const std::string name = std::string("com/tavoware/data/") + c.name;
    HObject* target = GXJavaConstructorCOM(name.c_str(), &plain);
    ASSERT_NE(target, nullptr) << name;
    CheckSweep(c.name, target, c.natives, c.codes, {"moveTonative=-1"});
    execute_java_dynamic_method(m_ee, target, "COMClear", "()I");
  }
  EXPECT_EQ(plain.refs, 1) << "every lookup gave its reference back";
}

}  // namespace
