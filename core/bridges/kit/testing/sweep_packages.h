// NativeSweep over whole packages: each package's classes swept as
// NativeSweepTest::SweepClasses sweeps them, one package after another.
#pragma once

#include <span>
#include <vector>

#include "native_sweep.h"

struct SweepPackage {
  const char* prefix;  // "com/tavoware/gms/"
  std::vector<SweepClass> classes;
};

class PackageSweepTest : public NativeSweepTest {
 protected:
  void SweepPackages(std::span<const SweepPackage> packages) {
    for (const SweepPackage& p : packages) {
      SCOPED_TRACE(p.prefix);
      SweepClasses(p.prefix, p.classes);
    }
  }
};
