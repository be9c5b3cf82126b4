// What the natives of libjbapplogic (com.tavoware.applogic) share.
#pragma once

#include "gx/applogic.h"
#include "gx/context.h"
#include "gx/dataaccess.h"
#include "gx/hierdata.h"
#include "gx/jb_shape.h"
#include "gx/queryloader.h"
#include "gx/security.h"
#include "gx/template_data.h"

// Sets the package token and the interfaces the natives are bound over, then opens gx::jb::shape,
// so that any source including this header writes the argument shapes unqualified.
#define GX_JB_PACKAGE applogic

GX_JB_INTERFACE(IGXAppLogic);
GX_JB_INTERFACE(IGXTemplateData);
GX_JB_INTERFACE(IGXTemplateMap);
GX_JB_INTERFACE(IGXContext);
GX_JB_INTERFACE(IGXCred);
GX_JB_INTERFACE(IGXDataConnSet);

using namespace gx::jb::shape;
