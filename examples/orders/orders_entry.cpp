// The library's entry glue.
#include "orders_applogic.h"

GX_MODULE_ENTRY_INLINE(CLSID_OrdersAppLogic, GXInlineFactory<OrdersAppLogic>)
