// Every native of com.tavoware.tmpl, com.tavoware.eval and
// com.tavoware.reposit called with null and zero arguments on an object
// that holds no pointer, and on one whose object answers none of the
// package's interfaces: each kind's answer, every native bound.
#include <gtest/gtest.h>

#include "native_sweep.h"

namespace {

const SweepClass kClasses[] = {
    {"tmpl/Template", 9, 3},      {"tmpl/TemplateData", 4, 2},        {"tmpl/TemplateMap", 1, 0},
    {"tmpl/TemplateModule", 3, 0}, {"tmpl/TemplateModuleELC", 2, 1},   {"tmpl/TemplateTag", 0, 0},
    {"eval/EvalMgr", 2, 1},       {"eval/EvalModule", 1, 0},          {"eval/EvalModuleELC", 2, 1},
    {"reposit/Reposit", 8, 6},    {"reposit/RepositModule", 1, 0},    {"reposit/RepositELC", 2, 1},
    {"reposit/RepositEMC", 2, 1},
};

using Sweep = NativeSweepTest;

TEST_F(Sweep, NativesOfObjectsWithoutAPointerOrTheirInterface) { SweepClasses("com/tavoware/", kClasses); }

}  // namespace
