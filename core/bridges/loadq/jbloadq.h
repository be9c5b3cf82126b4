// What the natives of libjbloadq (com.tavoware.loadq) share.
#pragma once

#include "gx/dataaccess.h"
#include "gx/hierdata.h"
#include "gx/jb_shape.h"
#include "gx/queryloader.h"

#define GX_JB_PACKAGE loadq

GX_JB_INTERFACE(IGXModuleLoadQuery);
GX_JB_INTERFACE(IGXDataConnSetFactory);
GX_JB_INTERFACE(IGXDataConnSet);
GX_JB_INTERFACE(IGXDataConn);

using namespace gx::jb::shape;
