// What the natives of libjbstate (com.tavoware.state) share.
#pragma once

#include "gx/eventlog.h"
#include "gx/state.h"
#include "lock_rows.h"

GX_JB_INTERFACE(IGXModuleState2);
GX_JB_INTERFACE(IGXState2);
GX_JB_INTERFACE(IGXEventLogClient);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE state
