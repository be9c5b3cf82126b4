// GXCacheEntry: one stored result of an AppLogic: the input values it was
// stored for (which own its key bytes), the output list handed back on a hit,
// its expiry, and its place in the entry's list of results by use.
#pragma once

#include <cstdint>
#include <memory>

#include "cond_val_list.h"
#include "gx/hash2.h"
#include "gx/ptr.h"
#include "gx/unknown.h"

class GXCacheEntry final : public GXHash2El {
 public:
  // `values` comes from MatchAndCreate; the output gains a reference.
  GXCacheEntry(std::unique_ptr<GXCondValList> values, IGXObject* output, uint64_t expiry);
  ~GXCacheEntry() override;

  const GXCondValList& Values() const { return *m_values; }
  // The cached output with a reference for the caller.
  IGXObject* ShareOutput() const;

  // Seconds since the epoch; 0 for results that never expire. With the
  // links below, written by hits: kept off the cache line of the key, which
  // lookups of other results in the same bucket read.
  alignas(64) uint64_t expiry;
  // Neighbours in the entry's result list (older, newer); unused in a static table.
  GXCacheEntry* older = nullptr;
  GXCacheEntry* newer = nullptr;

 private:
  std::unique_ptr<GXCondValList> m_values;
  GXPtr<IGXObject> m_output;
};
