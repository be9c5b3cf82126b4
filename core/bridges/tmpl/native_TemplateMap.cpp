// The natives of com.tavoware.tmpl.TemplateMap: a template map (IGXTemplateMap).
#include "com_tavoware_tmpl_TemplateMap.h"
#include "jbtmpl.h"

GX_NATIVE(TemplateMap, getnative, &IGXTemplateMap::Get, (Str, Com, Com, Out), Wrap<"com/tavoware/util/Buffer">)
