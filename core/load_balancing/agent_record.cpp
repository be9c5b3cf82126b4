/*
 * Keeps one component's entries sorted best first and draws a server from the front of that order.
 * AddInfo folds a report into the server's entry, making the entry on the first report, then takes
 * it out of the order and puts it back where EntryDiff places it; Reinsert makes the same move
 * when only the server's load has changed. GetBestServerToExecOn reads the order under the
 * record's lock and hands back copied figures. m_order and m_orderServers must change together,
 * since a position found in one is used as an index into the other.
 */
#include "agent_record.h"

#include <algorithm>
#include <new>

#include "gx/weighted_random.h"
#include "loadb_log.h"

GXLoadBAgentDB::~GXLoadBAgentDB() = default;

// Server load adds or takes its whole weight, whatever the size of the gap, and a tie counts for
// a: an entry that equals another in everything is therefore placed before it.
int64_t GXLoadBAgentDB::EntryDiff(const RAVovevData& a, const RAVovevData& b, const GXLoadBWeights& w) {
  auto weight = [](const std::atomic<uint32_t>& x) { return static_cast<int64_t>(x.load(std::memory_order_relaxed)); };
  int64_t sum = GXLoadDiff(a.server->Figures(), b.server->Figures(), w) >= 0 ? weight(w.serverLoad) : -weight(w.serverLoad);
  if (a.cached.load(std::memory_order_relaxed)) sum += weight(w.cached);
  if (b.cached.load(std::memory_order_relaxed)) sum -= weight(w.cached);
  sum += GXLowerIsBetter(a.avgTime.load(std::memory_order_relaxed), b.avgTime.load(std::memory_order_relaxed)) *
         weight(w.avgTime);
  sum += GXLowerIsBetter(a.hits.load(std::memory_order_relaxed), b.hits.load(std::memory_order_relaxed)) * weight(w.hits);
  const int32_t ta = a.reportTime.load(std::memory_order_relaxed), tb = b.reportTime.load(std::memory_order_relaxed);
  // The later report gains the weight: times 200 against 100 give +1, equal times give 0.
  sum += ((ta > tb) - (ta < tb)) * weight(w.lastTime);
  return sum;
}

GXLoadBChoice GXLoadBAgentDB::GetBestServerToExecOn(uint32_t failedHost, uint16_t failedPort) {
  GXLoadBChoice choice;
  choice.sticky = sticky.load(std::memory_order_relaxed);
  choice.implType = implType.load(std::memory_order_relaxed);
  uint16_t candidates[kMaxCandidates];  // positions in the order (at most kMaxServers entries)
  int count = 0;
  std::lock_guard<std::mutex> hold(m_lock);
  if (failedHost || failedPort) {
    for (RAVovevData* e : m_order)
      if (e->server->Is(failedHost, failedPort)) {
        e->server->state.store(0, std::memory_order_relaxed);
        e->server->announced.store(false, std::memory_order_relaxed);
      }
  }
  const size_t size = m_orderServers.size();
  // Availability is asked at each choice, so a server out of service keeps its place in the order
  // and a change of state alone moves nothing.
  for (size_t i = 0; i < size; ++i) {
    if (!m_orderServers[i]->Available()) continue;
    candidates[count++] = static_cast<uint16_t>(i);
    if (count == kMaxCandidates) break;
  }
  if (m_local) {
    choice.hasLocal = true;
    choice.localAvg = m_local->avgTime.load(std::memory_order_relaxed);
    choice.localMax = m_local->maxTime.load(std::memory_order_relaxed);
  }
  if (count == 0) return choice;
  // The draw counts from 1, hence the - 1: with candidates at positions 0, 2 and 5, a draw of 2
  // takes m_order[2].
  RAVovevData* chosen = m_order[candidates[GXGenWeightedRandom(static_cast<uint32_t>(count)) - 1]];
  choice.best = chosen->server;
  choice.avgTime = chosen->avgTime.load(std::memory_order_relaxed);
  choice.maxTime = chosen->maxTime.load(std::memory_order_relaxed);
  return choice;
}

RAVovevData* GXLoadBAgentDB::FindLocked(const GXLoadBServerDB* server) const {
  for (const auto& e : m_owned)
    if (e->server == server) return e.get();
  return nullptr;
}

void GXLoadBAgentDB::AddInfo(GXLoadBServerDB* server, const GXLoadBReport& report, const GXLoadBWeights& weights,
                             const GXLoadBLog& log) {
  RAVovevData* entry;
  bool made = false;
  {
    std::lock_guard<std::mutex> hold(m_lock);
    entry = FindLocked(server);
    if (!entry) {
      try {
        // Room in all three vectors is taken before the entry exists, so that the later inserts
        // into the order need no memory and cannot leave the two order vectors out of step.
        m_owned.reserve(m_owned.size() + 1);
        m_order.reserve(m_owned.size() + 1);
        m_orderServers.reserve(m_owned.size() + 1);
        m_owned.push_back(std::make_unique<RAVovevData>(server, this));
      } catch (const std::bad_alloc&) {
        return;
      }
      entry = m_owned.back().get();
      made = true;
    }
  }
  entry->cached.store(report.cached, std::memory_order_relaxed);
  entry->reportTime.store(report.now, std::memory_order_relaxed);
  if (!made && !report.single) {
    entry->hits.store(report.hits, std::memory_order_relaxed);
    entry->avgTime.store(report.avgTime, std::memory_order_relaxed);
    entry->maxTime.store(report.maxTime, std::memory_order_relaxed);
  } else if (!made) {
    const uint64_t hits = entry->hits.load(std::memory_order_relaxed);
    const uint64_t avg = entry->avgTime.load(std::memory_order_relaxed);
    // Running average, in 64 bits because avg * hits can exceed 32: 4 hits averaging 100 ms and a
    // run of 200 ms give 600 / 5 = 120. The hit count stops at UINT32_MAX instead of wrapping to
    // 0.
    entry->avgTime.store(static_cast<uint32_t>((avg * hits + report.avgTime) / (hits + 1)), std::memory_order_relaxed);
    entry->hits.store(static_cast<uint32_t>(std::min<uint64_t>(hits + 1, UINT32_MAX)), std::memory_order_relaxed);
    entry->maxTime.store(std::max(entry->maxTime.load(std::memory_order_relaxed), report.maxTime),
                         std::memory_order_relaxed);
  } else {
    entry->avgTime.store(report.avgTime, std::memory_order_relaxed);
    entry->maxTime.store(report.maxTime, std::memory_order_relaxed);
    // A first report without a time counts no hit, so its 0 does not pull down the average of the
    // next run.
    entry->hits.store(report.avgTime ? 1 : 0, std::memory_order_relaxed);
    try {
      // Taken while the record's lock is free, because a server's lock comes first in the lock
      // order. Once the entry is in this list, ReinsertEntries can reach it and link it before the
      // code below does, which is why even a new entry goes through Unlink.
      std::lock_guard<std::mutex> hold(server->lock);
      server->entries.push_back(entry);
    } catch (const std::bad_alloc&) {
      // The entry is still chosen from; only the re-sort after this
      // server's load changes misses it.
    }
  }
  std::lock_guard<std::mutex> hold(m_lock);
  if (made && report.first) m_local = entry;
  Unlink(entry);
  InsertInList(entry, report.first, weights, log);
}

void GXLoadBAgentDB::Reinsert(RAVovevData* entry, const GXLoadBWeights& weights, const GXLoadBLog& log) {
  std::lock_guard<std::mutex> hold(m_lock);
  Unlink(entry);
  InsertInList(entry, false, weights, log);
}

void GXLoadBAgentDB::Unlink(RAVovevData* entry) {
  if (!entry->linked) return;
  const auto at = std::find(m_order.begin(), m_order.end(), entry);
  // The index is worked out before m_order.erase makes the iterator invalid. The linked flag
  // guarantees that the search found the entry.
  m_orderServers.erase(m_orderServers.begin() + (at - m_order.begin()));
  m_order.erase(at);
  entry->linked = false;
}

void GXLoadBAgentDB::InsertInList(RAVovevData* entry, bool atHead, const GXLoadBWeights& weights,
                                  const GXLoadBLog& log) {
  if (entry->linked) {
    log.Write(GXMSG_LOADB_ENTRYINLIST, GX_SEV_ERROR, static_cast<long>(entry->server->host), entry->server->port);
    return;
  }
  auto at = m_order.begin();
  // The walk stops at the first entry that the new one does not lose to; with atHead the
  // comparison is skipped and the entry goes to the front.
  if (!atHead)
    while (at != m_order.end() && EntryDiff(*entry, **at, weights) < 0) ++at;
  m_orderServers.insert(m_orderServers.begin() + (at - m_order.begin()), entry->server);
  m_order.insert(at, entry);  // room reserved when the entry was made
  entry->linked = true;
}

// Waiting for each server's lock also waits for a ReinsertEntries that is walking that server's
// list, so none still uses the record when it is deleted afterwards.
void GXLoadBAgentDB::DetachEntries() {
  for (const auto& e : m_owned) {
    std::lock_guard<std::mutex> hold(e->server->lock);
    auto& list = e->server->entries;
    list.erase(std::remove(list.begin(), list.end(), e.get()), list.end());
  }
}

std::vector<GXLoadBServerDB*> GXLoadBAgentDB::Order() const {
  std::lock_guard<std::mutex> hold(m_lock);
  std::vector<GXLoadBServerDB*> order;
  for (RAVovevData* e : m_order) order.push_back(e->server);
  return order;
}

RAVovevData* GXLoadBAgentDB::EntryOf(const GXLoadBServerDB* server) const {
  std::lock_guard<std::mutex> hold(m_lock);
  return FindLocked(server);
}

RAVovevData* GXLoadBAgentDB::Local() const {
  std::lock_guard<std::mutex> hold(m_lock);
  return m_local;
}
