// The registration of an extension library's module objects: each is made
// by a function the library exports under its class id.
#pragma once

#include <gxplat.h>

#include "IGXModule.h"

typedef IUnknown* (*GXDlmMake)();

struct GXDlmRegistration {
  GXDlmRegistration(const GUID& clsid, GXDlmMake make);
};

#define GXDLM_DECLARE(cls, guid) IUnknown* GXDlmMake##cls()
#define GXDLM_IMPLEMENT_BEGIN()
#define GXDLM_IMPLEMENT(cls, guid)                                         \
  IUnknown* GXDlmMake##cls() { return static_cast<IGXModule*>(new cls); } \
  static GXDlmRegistration gxDlmRegistration##cls(guid, GXDlmMake##cls)
#define GXDLM_IMPLEMENT_END() static_assert(true, "")
