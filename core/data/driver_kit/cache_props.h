// The connection properties a cached connection shares with its cache item:
// "cache_free_entries" and "cache_alloc_size" set (SetConnProps) and read
// (GetConnProps, unsigned 32-bit values) as thresholds of the item, under
// the module's cache lock. A connection outside the cache has none.
#pragma once
#include "driver_kit/conn_cache.h"
#include "gx/value.h"

inline constexpr const char* kGXCacheThresholdNames[] = {"cache_free_entries", "cache_alloc_size"};

template <class Module>
void GXSetCacheThresholds(Module* module, const GXCacheEntry& entry, IGXValList* properties) {
  if (!properties || !entry.item) return;
  auto* item = static_cast<typename Module::CacheItem*>(entry.item);
  for (const char* name : kGXCacheThresholdNames) {
    int32_t value = 0;
    if (GXGetValListInt(properties, name, &value) != GX_OK) continue;
    auto hold = module->ConnCache().Hold();
    item->SetThreshold(name, static_cast<uint32_t>(value));
  }
}

template <class Module>
void GXGetCacheThresholds(Module* module, const GXCacheEntry& entry, IGXValList* list) {
  if (!list || !entry.item) return;
  auto* item = static_cast<typename Module::CacheItem*>(entry.item);
  auto hold = module->ConnCache().Hold();
  for (const char* name : kGXCacheThresholdNames) {
    GXVALUE value{};
    value.ulVal = static_cast<uint32_t>(item->GetThreshold(name));
    GXSetValList(list, name, GXVT_UI4, value);
  }
}
