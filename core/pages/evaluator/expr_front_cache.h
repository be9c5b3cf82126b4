// A thread's front cache of the parse cache: the few expressions this
// thread used last, each with a reference of its own, found by text without
// the shared cache's lock. An entry counts only while the shared cache's
// generation is the one read when it was filled, that is while nothing has
// left the shared cache since; so removal and the limit keep their meaning.
// A dying shared cache makes every thread forget its entries.
#pragma once

#include <cstdint>
#include <mutex>

#include "eval_expr.h"

class GXEvalExprCache;

class GXEvalFrontCache {
 public:
  static constexpr unsigned kSlots = 8;

  // The calling thread's front cache.
  static GXEvalFrontCache& OfThread();
  // Every thread drops its entries of the cache with that id.
  static void Forget(uint64_t cacheId);

  // The expression of `text` in `cache`, borrowed: it stays alive until this
  // thread calls Remember again or the cache dies. Null when the thread does
  // not hold it or it may have left the cache.
  GXEvalExpr* Find(GXEvalExprCache& cache, const char* text);
  // Keeps `expr`, found in `cache` when its generation was `generation`,
  // with a reference of its own, in place of the oldest entry, and drops the
  // stale entries of `cache`. Never while this thread borrows an entry.
  void Remember(GXEvalExprCache& cache, uint64_t generation, GXEvalExpr* expr);

  GXEvalFrontCache();
  ~GXEvalFrontCache();
  GXEvalFrontCache(const GXEvalFrontCache&) = delete;
  GXEvalFrontCache& operator=(const GXEvalFrontCache&) = delete;

 private:
  struct Slot {
    uint64_t cacheId = 0;
    uint64_t generation = 0;
    GXEvalExpr* expr = nullptr;
  };
  void Drop(Slot& slot);  // under m_lock

  std::mutex m_lock;  // the owner thread's, but for a dying cache's Forget
  Slot m_slots[kSlots];
  unsigned m_next = 0;
};
