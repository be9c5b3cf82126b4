// The library's entry glue: the cfdll form over GXTemplateModule.
#include "gx/module_glue.h"
#include "gx/template_module.h"
#include "template_module.h"

using GXTemplateCF = GXCfdllFactory<GXTemplateModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleTemplate_Basic, GXTemplateCF)
