// The library's entry glue: one class factory per page.
#include "orders_applogic.h"

// Pairs four CLSIDs with the AppLogic classes their factories are instantiated for; another page
// in this module needs its own Entry in this list.
GX_MODULE_ENTRY_INLINE_MULTI(gx::glue::Entry<GXInlineFactory<OrdersAppLogic>>(CLSID_OrdersAppLogic),
                             gx::glue::Entry<GXInlineFactory<OrdersOracleAppLogic>>(CLSID_OrdersOracleAppLogic),
                             gx::glue::Entry<GXInlineFactory<OrdersSybaseAppLogic>>(CLSID_OrdersSybaseAppLogic),
                             gx::glue::Entry<GXInlineFactory<Orders2AppLogic>>(CLSID_Orders2AppLogic))
