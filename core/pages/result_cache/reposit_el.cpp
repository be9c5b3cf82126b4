// GXRepositEl: construction, counting, and taking results out.
#include "reposit_el.h"

#include <algorithm>

#include "gx/reposit.h"

namespace {

unsigned long BucketsFor(uint32_t sizeLimit) {
  // Multiplied in 64 bits, since a limit of 2^30 would wrap to 0 in 32. A limit of 100 gives 400
  // buckets, and one of 20000 gives 65536 instead of 80000.
  return static_cast<unsigned long>(std::min<uint64_t>(uint64_t{4} * sizeLimit, GX_REPOSIT_MAX_BUCKETS));
}

}  // namespace

GXRepositEl::GXRepositEl(const GUID& classId, uint32_t timeoutWord, uint32_t sizeLimit, GXCondValList criteria,
                         RepositEnv env)
    : GXHashEl(classId),
      m_static((timeoutWord & GX_REPOSIT_TIMEOUT_STATIC) != 0),
      m_criteria(std::move(criteria)),
      m_timeoutWord(timeoutWord),
      m_sizeLimit(sizeLimit),
      m_env(std::move(env)),
      m_results(BucketsFor(sizeLimit), 0) {
  // Set in the body because m_created is declared before m_env, and Now() reads the clock from
  // m_env.
  m_created = Now();
  m_rwlock.Init(m_env.context);
}

// Purging also takes this entry's results off the count shared by the whole cache.
GXRepositEl::~GXRepositEl() { PurgeCache(); }

unsigned long GXRepositEl::Release() {
  unsigned long n = m_ref.DecrRefCount();
  if (n == 0) delete this;
  return n;
}

uint64_t GXRepositEl::Now() const { return m_env.clock->WallMs() / 1000; }

uint64_t GXRepositEl::ExpiryFrom(uint64_t now) const {
  const uint32_t word = TimeoutWord();
  // 0 stands for no expiry. With 60 in the seconds bits and neither flag set, a result stamped at
  // 1000 expires at 1060.
  if (word & (GX_REPOSIT_TIMEOUT_NOEXPIRY | GX_REPOSIT_TIMEOUT_STATIC)) return 0;
  return now + (word & GX_REPOSIT_TIMEOUT_SECONDS);
}

GXCacheEntry* GXRepositEl::LeastRecentLocked() {
  // Each result is moved at most once per hit, so the walk is as long as the
  // hits since the last one.
  while (GXCacheEntry* oldest = m_list.Oldest()) {
    const uint64_t used = oldest->lastUse.load(std::memory_order_relaxed);
    // Equal stamps mean no hit since the result took its place. If A was listed at 3 and used at
    // 7, and B has 5 for both, A moves to the newest end and B is returned. A lone result is
    // returned whatever its stamps.
    if (used == oldest->listedUse || oldest == m_list.Newest()) return oldest;
    oldest->listedUse = used;
    m_list.MoveToNewest(oldest);
  }
  return nullptr;
}

// Needs the exclusive lock. The key belongs to the result, so the result must outlive the removal;
// the caller gets ownership and decides when it is destroyed.
std::unique_ptr<GXCacheEntry> GXRepositEl::TakeOut(GXCacheEntry* result) {
  unsigned long length = 0;
  const unsigned char* key = result->GetKey(&length);
  m_results.remove(key, length);
  if (!m_static) m_list.Unlink(result);
  m_count.fetch_sub(1);
  m_env.entryCount->fetch_sub(1);
  return std::unique_ptr<GXCacheEntry>(result);
}

std::unique_ptr<GXCacheEntry> GXRepositEl::TakeOutKey(const std::string& key) {
  auto* found = static_cast<GXCacheEntry*>(m_results.lookup(key.data(), key.size()));
  return found ? TakeOut(found) : nullptr;
}

// Drops results beyond the size limit: the oldest first, or for a static
// table any, in table order.
void GXRepositEl::TrimLocked(Dropped& dropped) {
  if (!m_static) {
    while (m_count.load() > SizeLimit())
      if (GXCacheEntry* least = LeastRecentLocked())
        dropped.push_back(TakeOut(least));
      else
        break;
    return;
  }
  m_results.resetPosition();
  while (m_count.load() > SizeLimit()) {
    auto* next = static_cast<GXCacheEntry*>(m_results.getNextElement());
    if (!next) break;
    dropped.push_back(TakeOut(next));
  }
}

void GXRepositEl::SetCacheSzVal(uint32_t limit) {
  // Declared before the lock is taken, so it is destroyed after the lock guard and the results are
  // released outside the lock.
  Dropped dropped;
  // Stored before trimming, because TrimLocked reads the limit back through SizeLimit().
  m_sizeLimit.store(limit);
  if (m_static) {
    m_rwlock.Lock(1);
    TrimLocked(dropped);
    m_rwlock.Unlock(1);
  } else {
    std::unique_lock hold(m_listLock);
    TrimLocked(dropped);
  }
}

void GXRepositEl::PurgeCache() {
  Dropped dropped;
  if (m_static) {
    m_rwlock.Lock(1);
    m_results.resetPosition();
    while (auto* next = static_cast<GXCacheEntry*>(m_results.getNextElement())) dropped.push_back(TakeOut(next));
    m_rwlock.Unlock(1);
    return;
  }
  std::unique_lock hold(m_listLock);
  while (GXCacheEntry* newest = m_list.Newest()) dropped.push_back(TakeOut(newest));
}

void GXRepositEl::Refresh(uint64_t now) {
  // Results without expiry carry 0, which the comparison below would take for long past.
  if (m_static || (TimeoutWord() & GX_REPOSIT_TIMEOUT_NOEXPIRY)) return;
  Dropped dropped;
  {
    std::unique_lock hold(m_listLock);
    // At now = 100, a result expiring at 90 is dropped, one expiring at 150 but hit since listing
    // moves to the newest end, and an unhit one expiring at 120 ends the sweep. Lookups are locked
    // out meanwhile, so no result moves twice.
    while (GXCacheEntry* oldest = m_list.Oldest()) {
      if (oldest->expiry.load(std::memory_order_relaxed) <= now) {
        dropped.push_back(TakeOut(oldest));
      } else if (oldest->lastUse.load(std::memory_order_relaxed) != oldest->listedUse) {
        // Hit since it took its place: its expiry moved on; it goes to the
        // newest end, and the sweep goes on behind it.
        oldest->listedUse = oldest->lastUse.load(std::memory_order_relaxed);
        m_list.MoveToNewest(oldest);
      } else {
        break;
      }
    }
  }
  // Logged after the list lock is left, and only when something expired.
  if (!dropped.empty()) m_env.log.Expired(dropped.size());
}
