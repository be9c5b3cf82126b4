// GXRepositEl: finding, storing and removing one result.
#include <new>

#include "gx/reposit.h"
#include "reposit_el.h"

// Turns a request's inputs into a hash key through the entry's criteria, then finds, stores or
// removes the one result held under that key. Static entries work under m_rwlock, without an
// expiry or a list; the others use m_listLock, an expiry time and a list by use. A lookup needs
// only the shared list lock unless the result has expired. Results taken out land in unique_ptrs
// declared ahead of the locks, so that they are destroyed after the lock is left.
HRESULT GXRepositEl::FindInCache(IGXValList* inputs, IGXObject** out, char* hit) {
  std::string key;
  if (!m_criteria.MakeHashKey(inputs, key)) return GXE_REPOSIT_NOTFOUND;
  return m_static ? FindStatic(key, out, hit) : FindListed(key, out, hit);
}

HRESULT GXRepositEl::FindStatic(const std::string& key, IGXObject** out, char* hit) {
  m_rwlock.Lock(0);
  if (auto* found = static_cast<GXCacheEntry*>(m_results.lookup(key.data(), key.size()))) {
    *out = found->ShareOutput();
    *hit = 1;
  }
  m_rwlock.Unlock(0);
  // A miss returns GX_OK as well; the caller tells the two apart by *hit, which GXReposit::Get
  // clears beforehand.
  return GX_OK;
}

HRESULT GXRepositEl::FindListed(const std::string& key, IGXObject** out, char* hit) {
  const uint64_t now = Now();
  const uint32_t word = TimeoutWord();
  const bool expires = !(word & GX_REPOSIT_TIMEOUT_NOEXPIRY);
  {
    std::shared_lock hold(m_listLock);
    auto* found = static_cast<GXCacheEntry*>(m_results.lookup(key.data(), key.size()));
    if (!found) return GX_OK;
    // With an expiry of 400, a lookup at 400 still hits and one at 401 goes on to the removal
    // below.
    if (!expires || found->expiry.load(std::memory_order_relaxed) >= now) {
      // A fixed expiry leaves the result where it is and when it ends.
      if (!(word & GX_REPOSIT_TIMEOUT_FIXED)) {
        // Written only when the value changes, so that hits that work out the same expiry do not
        // write to the shared result.
        const uint64_t expiry = ExpiryFrom(now);
        if (expires && found->expiry.load(std::memory_order_relaxed) != expiry)
          found->expiry.store(expiry, std::memory_order_relaxed);
        Touch(found);
      }
      *out = found->ShareOutput();
      *hit = 1;
      return GX_OK;
    }
  }
  // Expired: taken out under the exclusive lock, if no one stored it anew
  // or took it out meanwhile.
  std::unique_ptr<GXCacheEntry> expired;
  {
    std::unique_lock hold(m_listLock);
    // Looked up again because the result found earlier may have been destroyed between the two
    // locks.
    auto* found = static_cast<GXCacheEntry*>(m_results.lookup(key.data(), key.size()));
    if (found && found->expiry.load(std::memory_order_relaxed) < now) expired = TakeOut(found);
  }
  if (expired) m_env.log.Expired(1);
  return GX_OK;
}

HRESULT GXRepositEl::AddToCache(IGXValList* inputs, IGXObject* output, bool* stored) {
  *stored = false;
  if (!inputs || !output) return GXE_POINTER;
  std::unique_ptr<GXCondValList> values = m_criteria.MatchAndCreate(inputs);
  if (!values) return GXE_REPOSIT_NOMATCH;
  auto result = std::make_unique<GXCacheEntry>(std::move(values), output, 0);
  Dropped dropped;
  // Room for the two results StoreListed may take out, the one with the same key and the evicted
  // one, so that push_back does not allocate under the lock.
  dropped.reserve(2);
  *stored = m_static ? StoreStatic(std::move(result), dropped) : StoreListed(std::move(result), dropped);
  return GX_OK;
}

bool GXRepositEl::StoreStatic(std::unique_ptr<GXCacheEntry> result, Dropped& dropped) {
  m_rwlock.Lock(1);
  if (auto same = TakeOutKey(result->Values().GetHashKey())) dropped.push_back(std::move(same));
  // Tested after the same key is out: a full entry still accepts a replacement but refuses a new
  // key, as static results are not evicted.
  const bool room = m_count.load() < SizeLimit();
  if (room) {
    m_results.insert(result.get());
    result.release();
    m_count.fetch_add(1);
    m_env.entryCount->fetch_add(1);
  }
  m_rwlock.Unlock(1);
  return room;
}

bool GXRepositEl::StoreListed(std::unique_ptr<GXCacheEntry> result, Dropped& dropped) {
  if (SizeLimit() == 0) return false;
  const uint64_t now = Now();
  std::unique_lock hold(m_listLock);
  if (auto same = TakeOutKey(result->Values().GetHashKey())) dropped.push_back(std::move(same));
  // With a limit of 2 and two other keys held, the count goes from 2 to 1 here and back to 2
  // below.
  if (m_count.load() >= SizeLimit())
    if (GXCacheEntry* least = LeastRecentLocked()) dropped.push_back(TakeOut(least));
  result->expiry.store(ExpiryFrom(now), std::memory_order_relaxed);
  m_results.insert(result.get());
  // The table and the list link the same object; release() leaves it to them until TakeOut or
  // TakeOutKey hands it back as a unique_ptr.
  m_list.Append(result.release());
  m_count.fetch_add(1);
  m_env.entryCount->fetch_add(1);
  return true;
}

HRESULT GXRepositEl::RemoveFromCache(IGXValList* inputs) {
  std::string key;
  if (!m_criteria.MakeHashKey(inputs, key)) return GXE_REPOSIT_NOTFOUND;
  std::unique_ptr<GXCacheEntry> removed;
  if (m_static) {
    m_rwlock.Lock(1);
    removed = TakeOutKey(key);
    m_rwlock.Unlock(1);
  } else {
    std::unique_lock hold(m_listLock);
    removed = TakeOutKey(key);
  }
  return removed ? GX_OK : GXE_REPOSIT_NOTFOUND;
}
