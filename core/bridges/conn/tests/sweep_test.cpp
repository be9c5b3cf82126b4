// Every native of com.tavoware.conn, com.tavoware.event and
// com.tavoware.gds called with null and zero arguments on an object that
// holds no pointer, and on one whose object answers none of the package's
// interfaces: each kind's answer, every native bound.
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
    {"conn/ConnModule", 1, 0},   {"conn/ConnMgr", 3, 1},      {"conn/ConnMgrNS", 2, 1},
    {"conn/Conn", 10, 5},        {"conn/ConnAccept", 2, 1},   {"conn/ConnStream", 7, 4},
    {"conn/ConnMgrELC", 2, 1},   {"conn/ConnMgrEMC", 2, 1},   {"conn/ConnMgrTC", 2, 1},
    {"event/EventModule", 1, 0}, {"event/EventMgr", 6, 2},    {"event/Event", 3, 1},
    {"event/EventMgrELC", 2, 1}, {"event/EventMgrTC", 2, 1},  {"gds/GDSModule", 2, 1},
    {"gds/GDSKey", 10, 4},       {"gds/GDSModuleELC", 2, 1},  {"gds/GDSModuleEMC", 2, 1},
    {"gds/GDSModuleTC", 2, 1},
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
