// What the natives of libjbtmpl (com.tavoware.tmpl) share.
#pragma once

#include "gx/eventlog.h"
#include "gx/jb_shape.h"
#include "gx/nls.h"
#include "gx/template.h"
#include "gx/template_data.h"
#include "gx/template_module.h"

#define GX_JB_PACKAGE tmpl

GX_JB_INTERFACE(IGXTemplate);
GX_JB_INTERFACE(IGXTemplateData);
GX_JB_INTERFACE(IGXTemplateMap);
GX_JB_INTERFACE(IGXModuleTemplate);
GX_JB_INTERFACE(IGXNLSEnvironment);
GX_JB_INTERFACE(IGXEventLogClient);

using namespace gx::jb::shape;
