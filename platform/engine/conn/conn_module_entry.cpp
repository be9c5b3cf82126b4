// The library's entry glue: the cfdll form over GXConnModule.
#include "conn_module.h"
#include "gx/connmgr.h"
#include "gx/module_glue.h"

using GXConnModuleCF = GXCfdllFactory<gx::conn::GXConnModule>;
GX_MODULE_ENTRY_CFDLL(CLSID_GXModuleConn_Basic, GXConnModuleCF)
