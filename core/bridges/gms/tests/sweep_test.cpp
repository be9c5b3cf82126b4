// Every native of the event, mailbox, load balancer and group packages
// called with null and zero arguments on an object that holds no pointer,
// and on one whose object answers none of its package's interfaces: no
// crash, no misuse of JNI, each kind's answer (GXE_NOTAVAILABLE for a result code).
#include <gtest/gtest.h>

#include "sweep_packages.h"

namespace {

// Per package: its classes, each with its natives and those answering a
// result code.
const SweepPackage kPackages[] = {
    {"com/tavoware/appevent2/", {{"AppEvent2Module", 3, 1}, {"AppEventMgr", 8, 5}, {"AppEventObj", 6, 3}}},
    {"com/tavoware/appevent/", {{"AppEventModule", 3, 1}, {"AppEvent", 7, 5}}},
    {"com/tavoware/mailbox/", {{"MailboxModule", 3, 1}, {"Mailbox", 6, 4}}},
    {"com/tavoware/loadb/",
     {{"LoadBModule", 1, 0}, {"LoadB", 6, 4}, {"LoadBP", 1, 1}, {"LoadBELC", 2, 1}, {"LoadBEMC", 2, 1}}},
    {"com/tavoware/gms/",
     {{"GMSModule", 2, 0}, {"GMSGroup", 8, 1}, {"GMSModuleELC", 2, 1}, {"GMSModuleEMC", 2, 1}, {"GMSModuleTC", 2, 1}}},
};

using Sweep = PackageSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) { SweepPackages(kPackages); }

}  // namespace
