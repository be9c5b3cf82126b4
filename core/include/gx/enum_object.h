// IGXEnumObject: an enumeration of objects, each held with one reference.
#pragma once

#include <cstddef>

#include "gx/results.h"
#include "gx/unknown.h"

struct IGXEnumObject : IGXObject {
  // Back to the first object.
  virtual HRESULT EnumReset() = 0;
  // The next object, with a reference for the caller; after the last one
  // GXE_NOTAVAILABLE and a null *out. Null out: GXE_POINTER.
  virtual HRESULT EnumNext(IGXObject** out) = 0;
  // How many objects the enumeration holds.
  virtual unsigned long EnumCount() = 0;

 protected:
  ~IGXEnumObject() = default;
};

// A new enumeration of the objects given, in order, each with a reference of
// its own (null entries are left out); one reference for the caller, null
// when memory runs out. Safe to use from several threads at once.
IGXEnumObject* GXCreateEnumObject(IGXObject* const* objects, size_t count);
