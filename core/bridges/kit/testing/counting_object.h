// A native object for the bridge tests that counts its references and
// answers IUnknown and IGXObject only; GXCounted is the count that the test
// reads, which fakes of other interfaces share.
#pragma once

#include <atomic>

#include "gx/iids.h"
#include "gx/results.h"
#include "gx/unknown.h"

struct GXCounted {
  virtual ~GXCounted() = default;
  std::atomic<long> refs{1};
};

class CountingObject : public IGXObject, public GXCounted {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    if (!out) return GXE_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IGXObject) return GXE_CF_NOINTERFACE;
    AddRef();
    *out = static_cast<IGXObject*>(this);
    return GX_OK;
  }
  unsigned long AddRef() override { return ++refs; }
  // Never deletes itself: the test owns it and reads the count.
  unsigned long Release() override { return --refs; }
};

// A stand-in for a service that a holder only keeps: it answers every
// interface id with itself (no operation of it is ever called) and counts.
class ServiceStandIn : public CountingObject {
 public:
  HRESULT QueryInterface(const GUID&, void** out) override {
    if (!out) return GXE_POINTER;
    AddRef();
    *out = static_cast<IGXObject*>(this);
    return GX_OK;
  }
};
