/*
 * Gives each thread a few slots of expressions, so a repeated text is found without the shared
 * table's lock. A slot counts only while its cache id and generation match, and it owns one
 * reference. Remember fills the slots in turn, while Forget clears a cache's slots in all threads
 * through the registry, taking the registry's lock before each front cache's own.
 */
#include "expr_front_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "expr_cache.h"

namespace {

// Every thread's front cache, for Forget.
struct Registry {
  std::mutex lock;
  std::vector<GXEvalFrontCache*> caches;
};
Registry& Caches() {
  static Registry* r = new Registry;  // outlives every thread's front cache
  return *r;
}

}  // namespace

GXEvalFrontCache& GXEvalFrontCache::OfThread() {
  thread_local GXEvalFrontCache front;
  return front;
}

GXEvalFrontCache::GXEvalFrontCache() {
  Registry& r = Caches();
  std::lock_guard<std::mutex> lock(r.lock);
  r.caches.push_back(this);
}

GXEvalFrontCache::~GXEvalFrontCache() {
  {
    // Unregistered before the slots go, so a Forget on another thread cannot reach a front cache
    // that is being destroyed.
    Registry& r = Caches();
    std::lock_guard<std::mutex> lock(r.lock);
    r.caches.erase(std::remove(r.caches.begin(), r.caches.end(), this), r.caches.end());
  }
  std::lock_guard<std::mutex> lock(m_lock);
  for (Slot& s : m_slots) Drop(s);
}

void GXEvalFrontCache::Forget(uint64_t cacheId) {
  Registry& r = Caches();
  std::lock_guard<std::mutex> lock(r.lock);
  for (GXEvalFrontCache* front : r.caches) {
    std::lock_guard<std::mutex> frontLock(front->m_lock);
    for (Slot& s : front->m_slots)
      if (s.cacheId == cacheId) front->Drop(s);
  }
}

void GXEvalFrontCache::Drop(Slot& slot) {
  if (slot.expr) slot.expr->DecRef();
  slot = Slot{};
}

GXEvalExpr* GXEvalFrontCache::Find(GXEvalExprCache& cache, const char* text) {
  const uint64_t id = cache.Id();
  const uint64_t generation = cache.Generation();
  // Needed although the slots belong to one thread, because Forget may clear them from another.
  std::lock_guard<std::mutex> lock(m_lock);
  for (Slot& s : m_slots) {
    if (s.cacheId != id || !s.expr || std::strcmp(s.expr->Text().c_str(), text) != 0) continue;
    // A stale entry stays until Remember: an evaluation of this thread may
    // still be borrowing it.
    if (s.generation != generation) return nullptr;
    cache.MarkUsed(s.expr);
    // No reference is added: a caller that needs the expression beyond the slot's life must add
    // its own.
    return s.expr;
  }
  return nullptr;
}

void GXEvalFrontCache::Remember(GXEvalExprCache& cache, uint64_t generation, GXEvalExpr* expr) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (Slot& old : m_slots)  // what left the cache goes now, not when its slot comes round
    if (old.cacheId == cache.Id() && old.generation != generation) Drop(old);
  // The next slot in turn is replaced, whichever cache filled it and however recently it was used.
  Slot& s = m_slots[m_next];
  m_next = (m_next + 1) % kSlots;
  Drop(s);
  expr->AddRef();
  s = Slot{cache.Id(), generation, expr};
}
