// Every native of com.tavoware.bindu, com.tavoware.prot,
// com.tavoware.admincli and com.tavoware.adminp called with null and zero
// arguments on an object that holds no pointer, and on one whose object
// answers none of the package's interfaces: each kind's answer, every native
// bound.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

const SweepClass kClasses[] = {
    {"bindu/BinderU", 2, 0},         {"bindu/BindUModule", 2, 2},      {"bindu/BinderUBC", 2, 1},
    {"bindu/BinderURC", 2, 1},       {"prot/ProtMgr", 2, 1},           {"prot/ProtMgrModule", 1, 0},
    {"prot/ProtMgrN", 1, 1},         {"prot/ProtMgrELC", 2, 1},        {"prot/ProtMgrTC", 2, 1},
    {"admincli/AdminCli", 1, 1},     {"admincli/AdminCliProt", 3, 2},  {"admincli/AdminCliModule", 3, 1},
    {"adminp/AdminP", 1, 1},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) { SweepClasses("com/tavoware/", kClasses); }

}  // namespace
