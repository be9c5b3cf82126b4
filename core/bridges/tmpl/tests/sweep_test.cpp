// Every native of com.tavoware.tmpl, com.tavoware.eval and
// com.tavoware.reposit called with null and zero arguments on an object
// that holds no pointer, and on one whose object answers none of the
// package's interfaces: each kind's answer, every native bound.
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
    {"tmpl/Template", 9, 3},      {"tmpl/TemplateData", 4, 2},        {"tmpl/TemplateMap", 1, 0},
    {"tmpl/TemplateModule", 3, 0}, {"tmpl/TemplateModuleELC", 2, 1},   {"tmpl/TemplateTag", 0, 0},
    {"eval/EvalMgr", 2, 1},       {"eval/EvalModule", 1, 0},          {"eval/EvalModuleELC", 2, 1},
    {"reposit/Reposit", 8, 6},    {"reposit/RepositModule", 1, 0},    {"reposit/RepositELC", 2, 1},
    {"reposit/RepositEMC", 2, 1},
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
