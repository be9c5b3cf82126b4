// What the natives of libjbtrans (com.tavoware.trans) share.
#pragma once

#include "gx/dataaccess.h"
#include "gx/eventlog.h"
#include "gx/jb_shape.h"
#include "gx/trans.h"

GX_JB_INTERFACE(IGXModuleTrans);
GX_JB_INTERFACE(IGXTrans);
GX_JB_INTERFACE(IGXTransCoord);
GX_JB_INTERFACE(IGXEventLogClient);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE trans
