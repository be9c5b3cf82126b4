// What the natives of libjbeval (com.tavoware.eval) share.
#pragma once

#include "gx/eval.h"
#include "gx/eventlog.h"
#include "gx/jb_shape.h"

#define GX_JB_PACKAGE eval

GX_JB_INTERFACE(IGXEvalMgr);
GX_JB_INTERFACE(IGXModuleEval);
GX_JB_INTERFACE(IGXEventLogClient);

using namespace gx::jb::shape;
