// Every native of com.tavoware.bindu, com.tavoware.prot,
// com.tavoware.admincli and com.tavoware.adminp called with null and zero
// arguments on an object that holds no pointer, and on one whose object
// answers none of the package's interfaces: each kind's answer, every native
// bound.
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
    {"bindu/BinderU", 2, 0},         {"bindu/BindUModule", 2, 2},      {"bindu/BinderUBC", 2, 1},
    {"bindu/BinderURC", 2, 1},       {"prot/ProtMgr", 2, 1},           {"prot/ProtMgrModule", 1, 0},
    {"prot/ProtMgrN", 1, 1},         {"prot/ProtMgrELC", 2, 1},        {"prot/ProtMgrTC", 2, 1},
    {"admincli/AdminCli", 1, 1},     {"admincli/AdminCliProt", 3, 2},  {"admincli/AdminCliModule", 3, 1},
    {"adminp/AdminP", 1, 1},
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
