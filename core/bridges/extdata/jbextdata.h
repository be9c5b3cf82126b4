// What the natives of libjbextdata (com.tavoware.extdata) share.
#pragma once

#include "gx/extensions.h"
#include "gx/jb_shape.h"
#include "gx/thread.h"

GX_JB_INTERFACE(IGXModuleExtensionData);
GX_JB_INTERFACE(IGXThread);

using namespace gx::jb::shape;

#define GX_JB_PACKAGE extdata
