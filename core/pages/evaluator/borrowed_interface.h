// An interface of an object, borrowed: without the reference QueryInterface
// adds. An object that derives from the interface is it; any other is asked
// through QueryInterface and the reference goes back at once, the caller's
// own reference keeping the object alive. Reading a cached expression's
// token buffers this way leaves their shared counts alone.
#pragma once

#include "gx/ptr.h"
#include "gx/unknown.h"

namespace gx::eval {

// GX_OK and *out (null when the object answered without one), or the code
// of the object's QueryInterface.
template <class I>
HRESULT Borrow(IUnknown* object, const GUID& iid, I** out) {
  *out = object ? dynamic_cast<I*>(object) : nullptr;
  if (*out || !object) return GX_OK;
  GXPtr<I> asked;
  if (HRESULT hr = object->QueryInterface(iid, asked.put_void()); hr != GX_OK) return hr;
  *out = asked.get();
  return GX_OK;
}

}  // namespace gx::eval
