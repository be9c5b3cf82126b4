// IGXCopy: an object that can make a new object of its own class.
#pragma once

#include "gx/types.h"
#include "gx/unknown.h"

struct IGXCopy : IGXObject {
  // A new object of the same class with the caller's one reference in *out.
  // The flags are reserved (every caller passes 0).
  virtual HRESULT Copy(unsigned long flags, IGXObject** out) = 0;
  // A copy that also copies what the object refers to. Objects that cannot
  // do this set *out to null and answer GXE_NOTAVAILABLE.
  virtual HRESULT CopyDeep(unsigned long flags, IGXObject** out) = 0;

 protected:
  ~IGXCopy() = default;
};
