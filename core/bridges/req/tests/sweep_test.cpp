// Every native of com.tavoware.req and com.tavoware.reqp called with null
// and zero arguments on an object that holds no pointer, and on one whose
// object answers none of the package's interfaces: each kind's answer,
// every native bound.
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
    {"req/ReqModule", 2, 0},         {"req/ReqMgr", 4, 2},           {"req/Request", 10, 5},
    {"req/RequestAdmin", 6, 4},      {"req/RequestNotifySRC", 2, 1}, {"req/WaitQueue", 4, 2},
    {"req/ReqMgrEC", 2, 1},          {"req/ReqMgrQC", 2, 1},         {"req/ReqMgrTC", 2, 1},
    {"reqp/ReqPModule", 1, 0},       {"reqp/ReqPMgr", 4, 2},         {"reqp/RequestP", 10, 5},
    {"reqp/RequestPAdmin", 6, 4},    {"reqp/RequestPNotify", 1, 1},  {"reqp/RequestPNotifySRC", 2, 1},
    {"reqp/RequestPProt", 1, 1},     {"reqp/ReqPModuleCC", 2, 1},    {"reqp/ReqPModuleEC", 2, 1},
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
