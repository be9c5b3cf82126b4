// Class factories: the object a module library hands to the engine's loader.
#pragma once

#include "gx/unknown.h"

struct IClassFactory : IGXObject {
  // Creates the library's module object and answers the requested interface.
  virtual HRESULT CreateInstance(IUnknown* outer, const GUID& iid, void** out) = 0;
  // Nonzero takes a lock on the library, 0 gives one back; always 0.
  virtual HRESULT LockServer(char lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// The same five operations; one factory object answers both ids with one pointer.
struct IGXObjectFactory : IClassFactory {
 protected:
  ~IGXObjectFactory() = default;
};
