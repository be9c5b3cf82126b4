// The library's entry glue: the Ledger page's class factory.
#include "ledger_applogic.h"

GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<GXInlineFactory<LedgerAppLogic>>(CLSID_LedgerAppLogic))
