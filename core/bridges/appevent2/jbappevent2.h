// What the natives of libjbappevent2 (com.tavoware.appevent2) share.
#pragma once

#include "gx/appevents.h"
#include "gx/eventlog.h"
#include "gx/jb_shape.h"

GX_JB_INTERFACE(IGXModuleAppEvent2);
GX_JB_INTERFACE(IGXAppEventMgr);
GX_JB_INTERFACE(IGXAppEventObj);
GX_JB_INTERFACE(IGXEventLogClient);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE appevent2
