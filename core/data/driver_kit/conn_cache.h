// The connection cache under the names the classic drivers use. The kit's
// own names (cache_table.h) leave GXConnCache and GXConnCacheItem to
// libdbcommon, whose cache stands on the same templates.
#pragma once

#include "driver_kit/cache_table.h"

template <class Module, class Conn>
using GXConnCache = GXCacheTable<Module, Conn>;
template <class Module, class Conn>
using GXConnCacheItem = GXCacheItem<Module, Conn>;
