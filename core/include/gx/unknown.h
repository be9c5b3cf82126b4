// The root of every interface: QueryInterface, AddRef, Release in this order.
#pragma once

#include "gx/types.h"

// The interface compiler writes IUnknown.h for a definition of the same
// three operations under this guard: whichever comes first declares it, so
// a module includes the server's headers and generated ones together.
#ifndef _IUnknown_h
#define _IUnknown_h
struct IUnknown {
  virtual HRESULT QueryInterface(const GUID& iid, void** out) = 0;
  virtual unsigned long AddRef() = 0;
  virtual unsigned long Release() = 0;

 protected:
  // Objects are destroyed by their last Release, never through an interface.
  ~IUnknown() = default;
};
#endif

// The general object type that operations pass around.
struct IGXObject : IUnknown {
 protected:
  ~IGXObject() = default;
};
