// Every native of com.tavoware.odbc called with null and zero arguments on
// an object that holds no pointer, and on one whose object answers none of
// the package's interfaces: each kind's answer, every native bound.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

const SweepClass kClasses[] = {
    {"DSODBCModule", 9, 0},    {"DSODBCModuleELC", 2, 1}, {"DSODBCModEMC", 2, 1},  {"DSODBCConn", 22, 8},
    {"DSODBCPreparedQuery", 6, 1}, {"DSODBCResultSet", 34, 6}, {"DSODBCColumn", 7, 0}, {"DSODBCTable", 28, 16},
    {"DSODBCSequence", 7, 1},  {"DSODBCSeqMgr", 2, 0},    {"DSODBCAsync", 4, 3},   {"DSODBCTableOps", 7, 3},
    {"DSODBCTransRes", 3, 2},  {"DSODBCStep", 3, 2},      {"DSODBCStepCopy", 2, 0}, {"ConnCacheCB", 1, 1},
    {"DSODBCCallableStmt", 0, 0},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) { SweepClasses("com/tavoware/odbc/", kClasses); }

}  // namespace
