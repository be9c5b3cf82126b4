// Every native of com.tavoware.conn, com.tavoware.event and
// com.tavoware.gds called with null and zero arguments on an object that
// holds no pointer, and on one whose object answers none of the package's
// interfaces: each kind's answer, every native bound.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

const SweepClass kClasses[] = {
    {"conn/ConnModule", 1, 0},   {"conn/ConnMgr", 3, 1},      {"conn/ConnMgrNS", 2, 1},
    {"conn/Conn", 10, 5},        {"conn/ConnAccept", 2, 1},   {"conn/ConnStream", 7, 4},
    {"conn/ConnMgrELC", 2, 1},   {"conn/ConnMgrEMC", 2, 1},   {"conn/ConnMgrTC", 2, 1},
    {"event/EventModule", 1, 0}, {"event/EventMgr", 6, 2},    {"event/Event", 3, 1},
    {"event/EventMgrELC", 2, 1}, {"event/EventMgrTC", 2, 1},  {"gds/GDSModule", 2, 1},
    {"gds/GDSKey", 10, 4},       {"gds/GDSModuleELC", 2, 1},  {"gds/GDSModuleEMC", 2, 1},
    {"gds/GDSModuleTC", 2, 1},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) { SweepClasses("com/tavoware/", kClasses); }

}  // namespace
