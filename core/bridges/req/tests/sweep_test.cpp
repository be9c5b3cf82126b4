// Every native of com.tavoware.req and com.tavoware.reqp called with null
// and zero arguments on an object that holds no pointer, and on one whose
// object answers none of the package's interfaces: each kind's answer,
// every native bound.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

const SweepClass kClasses[] = {
    {"req/ReqModule", 2, 0},         {"req/ReqMgr", 4, 2},           {"req/Request", 10, 5},
    {"req/RequestAdmin", 6, 4},      {"req/RequestNotifySRC", 2, 1}, {"req/WaitQueue", 4, 2},
    {"req/ReqMgrEC", 2, 1},          {"req/ReqMgrQC", 2, 1},         {"req/ReqMgrTC", 2, 1},
    {"reqp/ReqPModule", 1, 0},       {"reqp/ReqPMgr", 4, 2},         {"reqp/RequestP", 10, 5},
    {"reqp/RequestPAdmin", 6, 4},    {"reqp/RequestPNotify", 1, 1},  {"reqp/RequestPNotifySRC", 2, 1},
    {"reqp/RequestPProt", 1, 1},     {"reqp/ReqPModuleCC", 2, 1},    {"reqp/ReqPModuleEC", 2, 1},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) { SweepClasses("com/tavoware/", kClasses); }

}  // namespace
