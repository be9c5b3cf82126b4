// The servers the balancer knows (GXLoadBServerDB) and their table, kept
// from the most loaded server to the least loaded one.
//
// Records live as long as the table: a failing server is only taken out of
// service, so a pointer to a record stays valid for the balancer's life.
// The figures and the state are plain words read without locks.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "load_weights.h"

class GXLoadBLog;
struct RAVovevData;

class GXLoadBServerDB {
 public:
  GXLoadBServerDB(uint32_t host, uint16_t port) : host(host), port(port) {}

  GXLoadFigures Figures() const {
    return {cpuFree.load(std::memory_order_relaxed), diskOps.load(std::memory_order_relaxed),
            memPaging.load(std::memory_order_relaxed), execReqs.load(std::memory_order_relaxed)};
  }
  void StoreFigures(const GXLoadFigures& f) {
    cpuFree.store(f.cpuFree, std::memory_order_relaxed);
    diskOps.store(f.diskOps, std::memory_order_relaxed);
    memPaging.store(f.memPaging, std::memory_order_relaxed);
    execReqs.store(f.execReqs, std::memory_order_relaxed);
  }
  bool Available() const { return (state.load(std::memory_order_relaxed) & 1) != 0; }
  bool Is(uint32_t h, uint16_t p) const { return host == h && port == p; }

  const uint32_t host;
  const uint16_t port;
  std::atomic<uint16_t> state{0};  // bit 0: may be chosen
  std::atomic<uint32_t> cpuFree{0}, diskOps{0}, memPaging{0}, execReqs{0};
  std::atomic<bool> announced{false};

  // Every component entry that names this server, in the order they came.
  std::mutex lock;
  std::vector<RAVovevData*> entries;

 private:
  friend class GXLoadBServerTable;
  GXLoadBServerDB* m_prev = nullptr;
  GXLoadBServerDB* m_next = nullptr;
  bool m_linked = false;
};

class GXLoadBServerTable {
 public:
  // More servers than any cluster has; reports naming further ones are
  // refused as if memory had run out.
  static constexpr size_t kMaxServers = 4096;

  GXLoadBServerTable(const GXLoadBWeights& weights, const GXLoadBLog& log) : m_weights(weights), m_log(log) {}
  GXLoadBServerTable(const GXLoadBServerTable&) = delete;
  GXLoadBServerTable& operator=(const GXLoadBServerTable&) = delete;

  // The record of a server, or null (shared lock).
  GXLoadBServerDB* Find(uint32_t host, uint16_t port) const;

  // The exclusive side: `edit` runs under the table lock with an Editor.
  class Editor {
   public:
    GXLoadBServerDB* Find(uint32_t host, uint16_t port) const;
    // A new record (all figures 0, state 0) at the tail; null when the
    // table is full or memory runs out.
    GXLoadBServerDB* Create(uint32_t host, uint16_t port);
    GXLoadBServerDB* FindOrCreate(uint32_t host, uint16_t port);
    void Unlink(GXLoadBServerDB* record);
    // Before the first record it is more loaded than, else at the tail. A
    // record already linked stays where it is (logged 0x80120004).
    void InsertInList(GXLoadBServerDB* record);

   private:
    friend class GXLoadBServerTable;
    explicit Editor(GXLoadBServerTable& table) : m_table(table) {}
    GXLoadBServerTable& m_table;
  };
  template <class Fn>
  auto Edit(Fn edit) {
    std::unique_lock<std::shared_mutex> hold(m_mutex);
    Editor editor(*this);
    return edit(editor);
  }

  // The records from the head (most loaded) to the tail.
  std::vector<GXLoadBServerDB*> InOrder() const;
  size_t Size() const;

 private:
  static uint64_t Key(uint32_t host, uint16_t port) { return (static_cast<uint64_t>(host) << 16) | port; }

  const GXLoadBWeights& m_weights;
  const GXLoadBLog& m_log;
  mutable std::shared_mutex m_mutex;
  std::vector<std::unique_ptr<GXLoadBServerDB>> m_records;
  std::unordered_map<uint64_t, GXLoadBServerDB*> m_index;
  GXLoadBServerDB* m_head = nullptr;
  GXLoadBServerDB* m_tail = nullptr;
};
