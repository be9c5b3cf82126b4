// Every native of com.tavoware.data2 called with null and zero arguments on
// an object that holds no pointer, and on one whose object answers none of
// the package's interfaces: no crash, no misuse of JNI, each kind's answer.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

// Natives, then those answering a result code: the class's own and the
// three of the error natives (getNextErrornative, setNextErrornative,
// clearnative).
const SweepClass kClasses[] = {
    {"Data2Module", 17, 4},           {"JDBCDriver", 14, 3},
    {"JDBCConnection", 31, 10},       {"JDBCStatement", 36, 15},
    {"JDBCPreparedStatement", 54, 32}, {"JDBCCallableStatement", 68, 33},
    {"JDBCResultSet", 83, 32},        {"JDBCResultSetMetaData", 30, 3},
    {"JDBCStream", 13, 4},            {"JDBCDatabaseMetaData", 158, 3},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) { SweepClasses("com/tavoware/data2/", kClasses); }

}  // namespace
