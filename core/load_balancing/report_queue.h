// Execution reports queued by request threads (EnqueAgentInfo) for the
// daemon to fold in (RAVovevDataQ). Taken newest first. At most kMaxQueued
// wait: a report beyond that is dropped and counted, so a stalled daemon
// cannot make the queue grow without end.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "gx/types.h"

struct RAVovevDataQ {
  GUID classId;
  bool cached;
  uint32_t execTime;  // ms
  uint32_t host;      // 0: this server
  uint16_t port;
};

class GXLoadBReportQueue {
 public:
  static constexpr size_t kMaxQueued = 65536;

  // False when the queue is full (the report is counted as dropped) or
  // memory runs out.
  bool Push(const RAVovevDataQ& report);
  // Every queued report, the newest first; the queue is left empty.
  std::vector<RAVovevDataQ> TakeAll();
  // The reports dropped since the last call.
  uint64_t TakeDropped() { return m_dropped.exchange(0, std::memory_order_relaxed); }
  size_t Size() const;

 private:
  mutable std::mutex m_mutex;
  std::vector<RAVovevDataQ> m_reports;  // oldest first
  std::atomic<uint64_t> m_dropped{0};
};
