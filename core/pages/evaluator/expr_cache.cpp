/*
 * Shares parsed expressions between threads under a reader-writer lock, with one reference held
 * for each table entry. Find stamps a hit while holding the lock shared; Add settles races between
 * threads that parsed the same text and evicts the entry with the oldest stamp. Each removal
 * raises the generation, by which front caches see that their slots may be stale.
 */
#include "expr_cache.h"

#include "expr_front_cache.h"

#include <algorithm>
#include <mutex>
#include <utility>

namespace {
// Ids are not reused, so a front slot filled from a dead cache cannot match a new one at the same
// address.
std::atomic<uint64_t> g_nextCacheId{1};
}  // namespace

GXEvalExprCache::GXEvalExprCache(unsigned long limit)
    : m_limit(limit), m_id(g_nextCacheId.fetch_add(1, std::memory_order_relaxed)) {}

GXEvalExprCache::~GXEvalExprCache() {
  GXEvalFrontCache::Forget(m_id);
  std::unique_lock<std::shared_mutex> lock(m_lock);
  while (GXEvalExpr* expr = TakeLeastRecent()) expr->DecRef();
}

GXEvalExpr* GXEvalExprCache::Find(const char* text) {
  if (!text) return nullptr;
  std::shared_lock<std::shared_mutex> lock(m_lock);
  auto* expr = static_cast<GXEvalExpr*>(m_table.lookup(GXHashKey(text)));
  if (!expr) return nullptr;
  // The reference is taken under the lock: eviction needs the lock exclusively and so cannot drop
  // the expression first.
  expr->AddRef();
  Touch(expr);
  return expr;
}

GXEvalExpr* GXEvalExprCache::Add(GXEvalExpr* fresh) {
  GXEvalExpr* evicted = nullptr;
  GXEvalExpr* winner = nullptr;
  {
    std::unique_lock<std::shared_mutex> lock(m_lock);
    winner = static_cast<GXEvalExpr*>(m_table.lookup(GXHashKey(fresh->Text().c_str())));
    if (winner) {
      winner->AddRef();
      Touch(winner);
    } else {
      fresh->AddRef();  // the cache's own reference
      // Stamped before the eviction check, or its stamp of 0 would make the new entry the oldest.
      // With a limit of 256, the 257th entry pushes out one older one.
      Touch(fresh);
      m_table.insert(fresh);
      if (m_table.count() > m_limit) evicted = TakeLeastRecent();
    }
  }
  // Destructors run outside the lock.
  if (evicted) evicted->DecRef();
  if (winner) {
    fresh->DecRef();
    return winner;
  }
  return fresh;
}

unsigned long GXEvalExprCache::Count() const {
  std::shared_lock<std::shared_mutex> lock(m_lock);
  return m_table.count();
}

std::vector<std::string> GXEvalExprCache::TextsByRecency() const {
  std::vector<std::pair<uint64_t, std::string>> entries;
  {
    // The table's walk keeps its position in the table: exclusive.
    std::unique_lock<std::shared_mutex> lock(m_lock);
    auto& table = const_cast<GXHashTable&>(m_table);
    table.resetPosition();
    while (GXHashEl* el = table.getNextElement()) {
      auto* expr = static_cast<GXEvalExpr*>(el);
      entries.emplace_back(expr->m_lastUse.load(std::memory_order_relaxed), expr->Text());
    }
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> texts;
  for (auto& e : entries) texts.push_back(std::move(e.second));
  return texts;
}

GXEvalExpr* GXEvalExprCache::TakeLeastRecent() {
  GXEvalExpr* oldest = nullptr;
  m_table.resetPosition();
  while (GXHashEl* el = m_table.getNextElement()) {
    auto* expr = static_cast<GXEvalExpr*>(el);
    if (!oldest || expr->m_lastUse.load(std::memory_order_relaxed) < oldest->m_lastUse.load(std::memory_order_relaxed))
      oldest = expr;
  }
  if (oldest) {
    m_table.remove(GXHashKey(oldest->Text().c_str()));
    // One counter serves the whole cache, so a single eviction makes its front slots stale in
    // every thread, even those whose expressions are still in the table.
    m_generation.fetch_add(1, std::memory_order_release);
  }
  return oldest;
}
