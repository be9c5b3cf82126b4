// Copies of value lists for the event object: a clone with the same entries,
// and the list's own marshalled form reached through IGXMarshal.
#pragma once

#include <cstdint>

#include "gx/value.h"

// A new list holding a copy of every entry of `source`, in its order; 0, or
// the failure (GXE_OUTOFMEMORY) and a null *out. The source's enumeration
// position is used and left at its end.
HRESULT GXAECloneValList(IGXValList* source, IGXValList** out);

// The size of the list's marshalled form; a list without IGXMarshal gives
// GXE_NOTAVAILABLE.
HRESULT GXAEListMarshalSize(IGXValList* list, unsigned long* size);
// Writes the list's marshalled form, which must take exactly `size` bytes
// (as GXAEListMarshalSize gave); GXE_NOTAVAILABLE when it does not.
HRESULT GXAEListMarshal(IGXValList* list, uint8_t* out, unsigned long size);
// A new list read from exactly `size` bytes (0 bytes: an empty list);
// GXE_NOTAVAILABLE for malformed bytes, GXE_OUTOFMEMORY.
HRESULT GXAEListUnmarshal(const uint8_t* in, unsigned long size, IGXValList** out);
