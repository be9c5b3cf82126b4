// The parse cache: expressions by text in a 401-bucket table, at most
// `limit` of them; when a new one would exceed the limit, the least recently
// used is dropped. An expression dropped while a caller still evaluates it
// lives on until that caller's reference goes.
//
// Hits are the hot path of template generation and come from many handler
// threads at once, so they take the lock shared and record their use as a
// stamp of a counter instead of relinking a list under an exclusive lock;
// the least recently used entry is the one with the oldest stamp, found when
// an insertion needs room.
#pragma once

#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <vector>

#include "eval_expr.h"
#include "gx/hash.h"

class GXEvalExprCache {
 public:
  static constexpr unsigned long kBuckets = 401;
  static constexpr unsigned long kLimit = 256;

  explicit GXEvalExprCache(unsigned long limit = kLimit) : m_limit(limit) {}
  ~GXEvalExprCache();
  GXEvalExprCache(const GXEvalExprCache&) = delete;
  GXEvalExprCache& operator=(const GXEvalExprCache&) = delete;

  // The cached expression of that text with one reference for the caller,
  // made the most recently used; null when it is not cached.
  GXEvalExpr* Find(const char* text);

  // Caches a freshly parsed expression, taking over the caller's reference,
  // and returns the expression to use with one reference for the caller:
  // `fresh` itself, or the one another thread cached for the same text in
  // the meantime (then `fresh` is dropped).
  GXEvalExpr* Add(GXEvalExpr* fresh);

  unsigned long Count() const;
  // The cached texts, most recently used first.
  std::vector<std::string> TextsByRecency() const;

 private:
  void Touch(GXEvalExpr* expr) { expr->m_lastUse.store(++m_clock, std::memory_order_relaxed); }
  // Takes the least recently used expression out of the table and returns
  // it with the cache's reference; null when the cache is empty. Called
  // with the lock held exclusively.
  GXEvalExpr* TakeLeastRecent();

  const unsigned long m_limit;
  mutable std::shared_mutex m_lock;  // shared: lookups; exclusive: insertion, eviction, walks
  GXHashTable m_table{GX_HASHKEY_TEXT, kBuckets, 0};
  std::atomic<uint64_t> m_clock{0};
};
