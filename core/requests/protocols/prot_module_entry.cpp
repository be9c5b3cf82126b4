// The library's entry glue: the cfdll form over GXProtMgrModule.
#include "gx/module_glue.h"
#include "gx/protmgr.h"
#include "prot_module.h"

using GXProtMgrModuleCF = GXCfdllFactory<GXProtMgrModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleProtMgr_Basic, GXProtMgrModuleCF)
