// Every native of com.tavoware.datap, com.tavoware.loadq and com.tavoware.sqlparse called with null and zero arguments on
// an object that holds no pointer, and on one whose object answers none of
// the package's interfaces: each kind's answer, every native bound.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

const SweepClass kClasses[] = {
    {"datap/DataPModule", 1, 0},     {"datap/DataPModuleCC", 2, 1},  {"datap/DataPModuleELC", 2, 1},
    {"datap/HierQuery", 4, 2},       {"datap/HierResultSet", 15, 3}, {"datap/HierResultSetTD", 4, 2},
    {"datap/RSFilter", 30, 6},       {"datap/HierPreparedQuery", 0, 0}, {"loadq/LoadQueryModule", 3, 0},
    {"loadq/DataConnSet", 3, 2},     {"sqlparse/SQLParser", 2, 0},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) { SweepClasses("com/tavoware/", kClasses); }

}  // namespace
