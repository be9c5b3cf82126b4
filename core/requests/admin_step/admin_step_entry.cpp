// The library's entry glue: the cfdll form over the administration step.
#include "admin_step.h"
#include "gx/admincli.h"
#include "gx/module_glue.h"

using GXAdminPCF = GXCfdllFactory<GXAdminP>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXAdminP_Basic, GXAdminPCF)
