// What the natives of libjbevent (com.tavoware.event) share.
#pragma once

#include "gx/eventmgr.h"
#include "gx/thread.h"
#include "jbreq.h"

GX_JB_INTERFACE(IGXModuleEvent);
GX_JB_INTERFACE(IGXEventMgr);
GX_JB_INTERFACE(IGXEvent);
GX_JB_INTERFACE(IGXEventTimerCallback);
GX_JB_INTERFACE(IGXThread);

#define GX_JB_PACKAGE event
