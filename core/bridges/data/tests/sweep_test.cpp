// Every native of com.tavoware.data called with null and zero arguments on
// an object that holds no pointer, and on one whose object answers none of
// the package's interfaces: no crash, no misuse of JNI, each kind's answer.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

const SweepClass kClasses[] = {
    {"DataModule", 9, 0},  {"DataModuleBC", 2, 1}, {"DataConn", 22, 8}, {"Query", 18, 9},
    {"QueryCopy", 2, 0},   {"PreparedQuery", 6, 1}, {"CallableStmt", 12, 3}, {"ResultSet", 34, 5},
    {"Column", 7, 0},      {"Table", 28, 16},       {"Sequence", 7, 1},     {"SequenceMgr", 2, 0},
    {"Error", 4, 0},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) {
  SweepClasses("com/tavoware/data/", kClasses, {"moveTonative=-1"});
}

}  // namespace
