// GXCacheEntry: one stored result of an AppLogic: the input values it was
// stored for (which own its key bytes), the output list handed back on a hit,
// its expiry, and its place in the entry's list of results by use.
#pragma once

#include <atomic>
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

  // Seconds since the epoch; 0 for results that never expire. With the use
  // stamp below, written by hits (under the entry's shared lock): kept off
  // the cache line of the key, which lookups of other results in the same
  // bucket read.
  alignas(64) std::atomic<uint64_t> expiry;
  // The entry's use stamp at the last hit, and as it was when the result took
  // its place in the list (under the exclusive lock): a larger lastUse says
  // the result was hit since.
  std::atomic<uint64_t> lastUse{0};
  uint64_t listedUse = 0;
  // Neighbours in the entry's result list (older, newer); unused in a static table.
  GXCacheEntry* older = nullptr;
  GXCacheEntry* newer = nullptr;

 private:
  std::unique_ptr<GXCondValList> m_values;
  GXPtr<IGXObject> m_output;
};
