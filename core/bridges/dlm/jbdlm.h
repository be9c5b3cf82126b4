// What the natives of libjbdlm (com.tavoware.dlm) share.
#pragma once

#include "gx/appevents.h"
#include "gx/context.h"
#include "gx/context_functions.h"
#include "gx/dataaccess.h"
#include "gx/hierdata.h"
#include "gx/jb_shape.h"
#include "gx/queryloader.h"
#include "gx/security.h"
#include "gx/template_data.h"

// Sets the package name and the interfaces that the dlm natives' macros work with, and opens the
// namespace of the argument and result shapes they are written in.
#define GX_JB_PACKAGE dlm

GX_JB_INTERFACE(IGXContext);
GX_JB_INTERFACE(IGXTemplateData);
GX_JB_INTERFACE(IGXTemplateMap);
GX_JB_INTERFACE(IGXCred);
GX_JB_INTERFACE(IGXDataConnSet);
GX_JB_INTERFACE(IGXSessionIDGen);

using namespace gx::jb::shape;
