// For tests of a module's last Uninit: the Init/Uninit pairs to run, and the
// references an object holds. A module that keeps what it took at Init past
// its last Uninit keeps the context alive while the context holds it.
#pragma once

#include "gx/unknown.h"

struct GXUninitCase {
  const char* what;
  int inits, uninits;
  bool stopped;  // the last Uninit came
};

inline constexpr GXUninitCase kGXUninitCases[] = {
    {"one Init, one Uninit", 1, 1, true},
    {"two Inits, two Uninits", 2, 2, true},
    {"two Inits, one Uninit: still in use", 2, 1, false},
};

// The references `object` holds, the caller's own left out.
inline unsigned long GXRefsHeld(IUnknown* object) {
  const unsigned long refs = object->AddRef() - 1;
  object->Release();
  return refs;
}
