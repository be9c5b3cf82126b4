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

  explicit GXEvalExprCache(unsigned long limit = kLimit);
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

  // Records a use of a cached expression the caller already holds (a hit
  // of a thread's front cache), as Find would.
  void MarkUsed(GXEvalExpr* expr) { Touch(expr); }
  // Grows whenever an expression leaves the table: a value read before an
  // expression was found, still current, says it is still cached.
  uint64_t Generation() const { return m_generation.load(std::memory_order_acquire); }
  // Tells this cache from every other one, dead ones included.
  uint64_t Id() const { return m_id; }

  unsigned long Count() const;
  // The cached texts, most recently used first.
  std::vector<std::string> TextsByRecency() const;

 private:
  // Stamps the use; the most recently used expression keeps its stamp, so
  // repeated hits of one expression write nothing shared.
  void Touch(GXEvalExpr* expr) {
    if (expr->m_lastUse.load(std::memory_order_relaxed) == m_clock.load(std::memory_order_relaxed)) return;
    expr->m_lastUse.store(++m_clock, std::memory_order_relaxed);
  }
  // Takes the least recently used expression out of the table and returns
  // it with the cache's reference; null when the cache is empty. Called
  // with the lock held exclusively.
  GXEvalExpr* TakeLeastRecent();

  const unsigned long m_limit;
  mutable std::shared_mutex m_lock;  // shared: lookups; exclusive: insertion, eviction, walks
  GXHashTable m_table{GX_HASHKEY_TEXT, kBuckets, 0};
  std::atomic<uint64_t> m_clock{1};  // above every new expression's stamp of 0
  std::atomic<uint64_t> m_generation{0};
  const uint64_t m_id;
};
