/*
 * Exposes the fake driver as a loadable module under its class id.
 */
#include "fake_driver_module.h"

using GXCFGXFakeData2Driver = GXInlineFactory<GXFakeData2Driver>;
GX_MODULE_ENTRY_INLINE(CLSID_GXTestJDBCDriver, GXCFGXFakeData2Driver)
