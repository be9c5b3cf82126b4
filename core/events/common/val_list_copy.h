// Copies of value lists for the event object: a clone with the same entries,
// and the list's own marshalled form reached through IGXMarshal.
#pragma once

#include <cstdint>

#include "gx/ptr.h"
#include "gx/value.h"

// A new list holding a copy of every entry of `source`, in its order; 0, or
// the failure (GXE_OUTOFMEMORY) and a null *out. The source's enumeration
// position is used and left at its end.
HRESULT GXAECloneValList(IGXValList* source, IGXValList** out);

// A value list held with its marshalled form, asked for once when the list
// is taken in. The base library's lists have one; a foreign list without it
// cannot be marshalled (GXE_NOTAVAILABLE).
struct GXAEHeldList {
  GXPtr<IGXValList> list;
  // The list's own IGXMarshal, kept without a reference of its own: the
  // reference on `list` keeps the object alive.
  IGXMarshal* marshal = nullptr;

  GXAEHeldList() = default;
  explicit GXAEHeldList(IGXValList* l);  // shares l

  explicit operator bool() const { return static_cast<bool>(list); }
  HRESULT MarshalSize(unsigned long* size) const;
  // Writes the marshalled form into the room of `out` and its length into
  // *written (GXMarshalValList: one pass over the list).
  HRESULT MarshalInto(uint8_t* out, unsigned long room, unsigned long* written) const;
  // A new list read from exactly `size` bytes (0 bytes: an empty list);
  // GXE_NOTAVAILABLE for malformed bytes, GXE_OUTOFMEMORY.
  static HRESULT Unmarshal(const uint8_t* in, unsigned long size, GXAEHeldList& out);
};
