// The root of every interface: QueryInterface, AddRef, Release in this order.
#pragma once

#include "gx/types.h"

struct IUnknown {
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual unsigned long AddRef() = 0;
  virtual unsigned long Release() = 0;

 protected:
  // Objects are destroyed by their last Release, never through an interface.
  ~IUnknown() = default;
};

// The general object type that operations pass around.
struct IGXObject : IUnknown {
 protected:
  ~IGXObject() = default;
};
