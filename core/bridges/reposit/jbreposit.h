// What the natives of libjbreposit (com.tavoware.reposit) share.
#pragma once

#include "gx/eventlog.h"
#include "gx/jb_shape.h"
#include "gx/reposit.h"

#define GX_JB_PACKAGE reposit

GX_JB_INTERFACE(IGXReposit);
GX_JB_INTERFACE(IGXModuleReposit);
GX_JB_INTERFACE(IGXEventLogClient);
GX_JB_INTERFACE(IGXEventMgrClient);

using namespace gx::jb::shape;
