// GXCacheEntry: a stored result keyed by its matched values' key bytes.
#include "cache_entry.h"

#include <utility>

GXCacheEntry::GXCacheEntry(std::unique_ptr<GXCondValList> values, IGXObject* output, uint64_t expiryTime)
    : GXHash2El(values->GetHashKey().data(), values->GetHashKey().size()),
      expiry(expiryTime),
      m_values(std::move(values)),
      m_output(GXPtr<IGXObject>::Share(output)) {}

GXCacheEntry::~GXCacheEntry() = default;

IGXObject* GXCacheEntry::ShareOutput() const { return GXPtr<IGXObject>::Share(m_output.get()).detach(); }
