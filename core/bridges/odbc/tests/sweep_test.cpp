// Every native of com.tavoware.odbc called with null and zero arguments on
// an object that holds no pointer, and on one whose object answers none of
// the package's interfaces: each kind's answer, every native bound.
#include <gtest/gtest.h>

#include <string>

#include "counting_object.h"
#include "native_sweep.h"

namespace {

// Each class with the number of its natives and of those that answer a
// result code (0x8024000D here).
const struct {
  const char* name;
  int natives;
  int codes;
} kClasses[] = {
    {"DSODBCModule", 9, 0},    {"DSODBCModuleELC", 2, 1}, {"DSODBCModEMC", 2, 1},  {"DSODBCConn", 22, 8},
    {"DSODBCPreparedQuery", 6, 1}, {"DSODBCResultSet", 34, 6}, {"DSODBCColumn", 7, 0}, {"DSODBCTable", 28, 16},
    {"DSODBCSequence", 7, 1},  {"DSODBCSeqMgr", 2, 0},    {"DSODBCAsync", 4, 3},   {"DSODBCTableOps", 7, 3},
    {"DSODBCTransRes", 3, 2},  {"DSODBCStep", 3, 2},      {"DSODBCStepCopy", 2, 0}, {"ConnCacheCB", 1, 1},
    {"DSODBCCallableStmt", 0, 0},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) {
  CountingObject plain;
  for (const auto& c : kClasses) {
    const std::string name = std::string("com/tavoware/odbc/") + c.name;
    HObject* empty = GXJavaConstructor(name.c_str());
    ASSERT_NE(empty, nullptr) << name;
    CheckSweep(c.name, empty, c.natives, c.codes);
    HObject* other = GXJavaConstructorCOM(name.c_str(), &plain);
    ASSERT_NE(other, nullptr) << name;
    CheckSweep(c.name, other, c.natives, c.codes);
    execute_java_dynamic_method(m_ee, other, "COMClear", "()I");
  }
  EXPECT_EQ(plain.refs, 1);
}

}  // namespace
