// GXRepositEl: the cache of one AppLogic (keyed by its class id in the
// cache's table): its criteria, its time-out word and size limit, and its
// results, in a byte-keyed table and, unless the table is static, in a list
// by use.
//
// Locking: the entry's list lock guards the list and the results, shared for
// lookups and exclusive for changes; a hit records its use as a stamp and
// its sliding expiry in atomics instead of relinking the list, and the list
// is put in order of use when room is needed or the refresh sweep runs (a
// result hit since it took its place goes to the newest end and is passed
// over once). A static table uses the read/write lock instead (shared for
// lookups, exclusive for changes). Whether an entry is static is fixed when it is made: the two
// kinds keep their results differently, so a policy that switches the
// static flag gets a new entry (GXReposit::Add).
//
// Results taken out are destroyed after the lock is left, so the release of
// a cached output list never runs under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <vector>

#include "cache_entry.h"
#include "cond_val_list.h"
#include "gx/basic.h"
#include "gx/clock.h"
#include "gx/hash.h"
#include "gx/hash2.h"
#include "gx/module_glue.h"
#include "gx/rwlock.h"
#include "gx/sync.h"
#include "reposit_log.h"
#include "result_list.h"

// What an entry shares with the cache that made it.
struct RepositEnv {
  std::shared_ptr<GXClock> clock;          // expiry times: WallMs() in seconds
  std::atomic<uint32_t>* entryCount;       // results held in all entries of the cache
  RepositLog log;                          // the cache's log when the entry was made
  IGXContext* context = nullptr;           // for the read/write lock; may be null
};

// Most buckets an entry's result table starts with. Four per allowed result
// up to this; a larger size limit only makes the chains longer, instead of
// making one policy allocate gigabytes.
constexpr unsigned long GX_REPOSIT_MAX_BUCKETS = 65536;

class GXRepositEl final : public GXHashEl {
 public:
  GXRepositEl(const GUID& classId, uint32_t timeoutWord, uint32_t sizeLimit, GXCondValList criteria,
              RepositEnv env);
  ~GXRepositEl() override;

  unsigned long AddRef() { return m_ref.IncrRefCount(); }
  unsigned long Release();

  // The result stored for the inputs' values, counted, with *hit 1; an
  // expired one is dropped instead. GXE_REPOSIT_NOTFOUND when a named input
  // is missing.
  HRESULT FindInCache(IGXValList* inputs, IGXObject** out, char* hit);
  // Stores the output for the inputs' values. GXE_REPOSIT_NOMATCH when they
  // do not satisfy the criteria; *stored stays false also when a static
  // table is full or the size limit is 0.
  HRESULT AddToCache(IGXValList* inputs, IGXObject* output, bool* stored);
  // GXE_REPOSIT_NOTFOUND when no result has the inputs' key.
  HRESULT RemoveFromCache(IGXValList* inputs);
  void PurgeCache();
  // Drops results whose expiry is at or before `now` (seconds), from the
  // oldest end up to the first that is still valid.
  void Refresh(uint64_t now);
  // A new limit; results beyond it are dropped, the oldest first.
  void SetCacheSzVal(uint32_t limit);
  void SetTimeoutVal(uint32_t word) { m_timeoutWord.store(word); }

  uint32_t TimeoutWord() const { return m_timeoutWord.load(); }
  uint32_t SizeLimit() const { return m_sizeLimit.load(); }
  uint32_t Count() const { return m_count.load(); }
  bool IsStatic() const { return m_static; }
  const GXCondValList& Criteria() const { return m_criteria; }
  uint64_t Created() const { return m_created; }
  // The cache's log as it was when the entry was made.
  const RepositLog& Log() const { return m_env.log; }

 private:
  using Dropped = std::vector<std::unique_ptr<GXCacheEntry>>;

  uint64_t Now() const;
  uint64_t ExpiryFrom(uint64_t now) const;
  HRESULT FindStatic(const std::string& key, IGXObject** out, char* hit);
  HRESULT FindListed(const std::string& key, IGXObject** out, char* hit);
  bool StoreStatic(std::unique_ptr<GXCacheEntry> result, Dropped& dropped);
  bool StoreListed(std::unique_ptr<GXCacheEntry> result, Dropped& dropped);
  // Take a result out of the table (and the list), counting it out.
  std::unique_ptr<GXCacheEntry> TakeOut(GXCacheEntry* result);
  std::unique_ptr<GXCacheEntry> TakeOutKey(const std::string& key);
  void TrimLocked(Dropped& dropped);
  // The least recently used result, after moving those hit since they took
  // their place to the newest end (exclusive lock held); null when empty.
  GXCacheEntry* LeastRecentLocked();
  void Touch(GXCacheEntry* result) {
    const uint64_t clock = m_useClock.load(std::memory_order_relaxed);
    if (result->lastUse.load(std::memory_order_relaxed) != clock)
      result->lastUse.store(m_useClock.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  }

  // Written by every lookup from every thread: kept off the cache lines of
  // the key and the settings, which lookups only read.
  alignas(64) GXBasic m_ref;
  GXDllLock m_lock;
  const bool m_static;
  GXCondValList m_criteria;
  std::atomic<uint32_t> m_timeoutWord;
  std::atomic<uint32_t> m_sizeLimit;
  std::atomic<uint32_t> m_count{0};
  uint64_t m_created;
  RepositEnv m_env;
  alignas(64) mutable std::shared_mutex m_listLock;  // the list and results, unless static
  std::atomic<uint64_t> m_useClock{1};  // the last use stamp given
  GXRWLock m_rwlock;        // the results of a static table
  ResultList m_list;
  GXHash2Table m_results;
};
