// Every native of com.tavoware.datap, com.tavoware.loadq and com.tavoware.sqlparse called with null and zero arguments on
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
    {"datap/DataPModule", 1, 0},     {"datap/DataPModuleCC", 2, 1},  {"datap/DataPModuleELC", 2, 1},
    {"datap/HierQuery", 4, 2},       {"datap/HierResultSet", 15, 3}, {"datap/HierResultSetTD", 4, 2},
    {"datap/RSFilter", 30, 6},       {"datap/HierPreparedQuery", 0, 0}, {"loadq/LoadQueryModule", 3, 0},
    {"loadq/DataConnSet", 3, 2},     {"sqlparse/SQLParser", 2, 0},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) {
  CountingObject plain;
  for (const auto& c : kClasses) {
    const std::string name = std::string("com/tavoware/") + c.name;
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
