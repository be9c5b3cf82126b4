// Making the events of CreateEvent.
#pragma once

#include "gx/eventmgr.h"

// A new event, not signalled, with one reference; GXE_OUTOFMEMORY.
HRESULT GXCreatePlainEvent(IGXEvent** out);
