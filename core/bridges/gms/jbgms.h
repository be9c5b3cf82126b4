// What the natives of libjbgms (com.tavoware.gms) share.
#pragma once

#include "gx/eventlog.h"
#include "gx/eventmgr.h"
#include "gx/gms.h"
#include "gx/jb_shape.h"
#include "gx/thread.h"

GX_JB_INTERFACE(IGXModuleGMS);
GX_JB_INTERFACE(IGXGMSGroup);
GX_JB_INTERFACE(IGXEventLogClient);
GX_JB_INTERFACE(IGXEventMgrClient);
GX_JB_INTERFACE(IGXModuleThreadClient);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE gms
