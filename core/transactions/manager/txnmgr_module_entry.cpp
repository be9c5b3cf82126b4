// The transaction manager's class id and its factory (the inline form).
#include "gx/module_glue.h"
#include "txnmgr_module.h"

using GXCFGXTxnMgrModule = GXInlineFactory<GXTxnMgrModule>;
GX_MODULE_ENTRY_INLINE(CLSID_GXTxnMgrModule, GXCFGXTxnMgrModule)
