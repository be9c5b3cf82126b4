// Every native of the transaction, session, state, synchroniser, lock and
// extension data packages called with null and zero arguments on an object
// that holds no pointer, and on one whose object answers none of its
// package's interfaces: no crash, no misuse of JNI, each kind's answer.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

// Per package: its classes, each with its natives and those answering a
// result code.
struct Package {
  const char* prefix;
  std::vector<SweepClass> classes;
};
const Package kPackages[] = {
    {"com/tavoware/txnmgr/", {{"TxnMgrModule", 6, 1}, {"TxnMgr", 18, 12}, {"TxnAssocMgr", 3, 2}, {"TxnAssocListener", 4, 4}}},
    {"com/tavoware/trans/", {{"TransModule", 1, 0}, {"Trans", 4, 2}, {"TransCoord", 5, 0}, {"TransCoordELC", 2, 1}}},
    {"com/tavoware/session/", {{"SessionModule", 8, 2}, {"SessionGroup", 8, 2}, {"Session2wrap", 10, 5}}},
    {"com/tavoware/state/", {{"State2Module", 3, 1}, {"State2", 16, 6}}},
    {"com/tavoware/dsync/", {{"DSyncModule", 3, 2}, {"DSyncNode", 18, 9}}},
    {"com/tavoware/lockmgr/", {{"LockManager", 3, 1}, {"TETLock", 3, 3}}},
    {"com/tavoware/extdata/", {{"ExtData", 5, 2}}},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) {
  for (const Package& p : kPackages) {
    SCOPED_TRACE(p.prefix);
    SweepClasses(p.prefix, p.classes);
  }
}

}  // namespace
