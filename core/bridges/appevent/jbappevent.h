// What the natives of libjbappevent (com.tavoware.appevent) share.
#pragma once

#include "gx/appevents.h"
#include "gx/eventlog.h"
#include "gx/jb_shape.h"

GX_JB_INTERFACE(IGXModuleAppEvent);
GX_JB_INTERFACE(IGXAppEvent);
GX_JB_INTERFACE(IGXEventLogClient);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE appevent
