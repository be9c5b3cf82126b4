// A component the balancer knows (GXLoadBAgentDB): its entries, one per
// server that runs it (RAVovevData), kept best first, so that a choice
// walks at most 64 candidates from the front and never sorts.
//
// Locks: the record's lock guards its entry list and local entry; a
// server's lock guards that server's entry list. A thread holding a
// server's lock may take a record's lock, never the other way round. The
// fields of an entry are plain words read without locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gx/types.h"
#include "load_weights.h"
#include "server_table.h"

class GXLoadBLog;
class GXLoadBAgentDB;

struct RAVovevData {
  RAVovevData(GXLoadBServerDB* server, GXLoadBAgentDB* agent) : server(server), agent(agent) {}
  GXLoadBServerDB* const server;
  GXLoadBAgentDB* const agent;
  std::atomic<bool> cached{false};
  std::atomic<uint32_t> hits{0};
  std::atomic<int32_t> reportTime{0};  // seconds since 1970
  std::atomic<uint32_t> avgTime{0};    // ms
  std::atomic<uint32_t> maxTime{0};    // ms
  bool linked = false;                 // in the record's entry list (under its lock)
};

// How a component is spread: on the servers listed for it, or on any.
enum RAVOVEVTYPE_ENUM : uint32_t {
  RAVOVEV_NONE = 0,
  RAVOVEV_LISTED = 1,
  RAVOVEV_ANY = 2,
};

// What a choice hands back (copied under the record's lock).
struct GXLoadBChoice {
  GXLoadBServerDB* best = nullptr;  // null: no server is available
  uint32_t avgTime = 0, maxTime = 0;
  uint32_t sticky = 0, implType = 0;
  bool hasLocal = false;
  uint32_t localAvg = 0, localMax = 0;
};

// One report as AddInfo folds it.
struct GXLoadBReport {
  bool cached = false;
  bool hasCached = false;
  uint32_t avgTime = 0, maxTime = 0;
  bool single = false;      // "RAVovevExecTime": one execution of avgTime
  bool statistics = false;  // "RAVovevHits": hits executions averaging avgTime
  uint32_t hits = 0;
  bool first = false;       // "RAVovevFirst" = 1: this server's own entry
  int32_t now = 0;
};

class GXLoadBAgentDB {
 public:
  static constexpr int kMaxCandidates = 64;

  GXLoadBAgentDB(const GUID& classId, RAVOVEVTYPE_ENUM kind) : classId(classId), kind(kind) {}
  ~GXLoadBAgentDB();
  GXLoadBAgentDB(const GXLoadBAgentDB&) = delete;
  GXLoadBAgentDB& operator=(const GXLoadBAgentDB&) = delete;

  // GetBestServerToExecOn: a nonzero host or port names a server that
  // failed: it is passed over and taken out of service. Then the k-th of
  // the first 64 available entries, k drawn by GXGenWeightedRandom.
  GXLoadBChoice GetBestServerToExecOn(uint32_t failedHost, uint16_t failedPort);

  // Folds a report about `server`. The caller holds the component table's
  // lock of this record's bucket exclusively, so that no other report
  // makes a second entry for the same server meanwhile.
  void AddInfo(GXLoadBServerDB* server, const GXLoadBReport& report, const GXLoadBWeights& weights,
               const GXLoadBLog& log);

  // Takes an entry out of the order and puts it back where it now belongs
  // (after its server's figures changed).
  void Reinsert(RAVovevData* entry, const GXLoadBWeights& weights, const GXLoadBLog& log);

  // Unhooks every entry from its server's list (taking each server's lock,
  // never with this record's lock held). The record is then deleted.
  void DetachEntries();

  // The servers of the entries, best first (tests, administration).
  std::vector<GXLoadBServerDB*> Order() const;
  RAVovevData* EntryOf(const GXLoadBServerDB* server) const;
  RAVovevData* Local() const;

  const GUID classId;
  std::atomic<uint32_t> kind;
  std::atomic<uint32_t> sticky{0};
  std::atomic<uint32_t> implType{0};

 private:
  // Entry comparison: >= 0 when a goes before b.
  static int64_t EntryDiff(const RAVovevData& a, const RAVovevData& b, const GXLoadBWeights& w);
  void InsertInList(RAVovevData* entry, bool atHead, const GXLoadBWeights& weights, const GXLoadBLog& log);
  void Unlink(RAVovevData* entry);
  RAVovevData* FindLocked(const GXLoadBServerDB* server) const;

  mutable std::mutex m_lock;
  std::vector<std::unique_ptr<RAVovevData>> m_owned;  // every entry, in the order they came
  std::vector<RAVovevData*> m_order;                  // the linked ones, best first
  std::vector<GXLoadBServerDB*> m_orderServers;       // their servers, side by side: the choice
                                                      // walks these few lines, not every entry
  RAVovevData* m_local = nullptr;
};
