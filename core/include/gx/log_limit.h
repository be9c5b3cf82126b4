// GXLogLimit: keeps a record that outside parties can cause (a peer that
// fails a proof, a message of an unknown kind) from filling the event log.
// Of one kind, at most `burst` records are written in each interval; the
// ones held back after that are counted, and the next record written tells
// the count. Thread-safe; taken only on paths that log.
//
//   unsigned long held = 0;
//   if (limit.Allow(&held)) GXLogMsg(log, db, id, GX_SEV_WARNING, 1, peer, hr, held);
#pragma once

#include <chrono>
#include <mutex>

class GXLogLimit {
 public:
  using Clock = std::chrono::steady_clock;

  explicit GXLogLimit(Clock::duration interval = std::chrono::minutes(1), unsigned burst = 10)
      : m_interval(interval), m_burst(burst) {}

  // True when a record may be written now; *held then gets the number of
  // records held back since the last one written (and the count restarts).
  bool Allow(unsigned long* held, Clock::time_point now = Clock::now()) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_written == 0 || now - m_windowStart >= m_interval) {
      m_windowStart = now;
      m_written = 0;
    }
    if (m_written >= m_burst) {
      ++m_held;
      return false;
    }
    ++m_written;
    if (held) *held = m_held;
    m_held = 0;
    return true;
  }

 private:
  std::mutex m_mutex;
  const Clock::duration m_interval;
  const unsigned m_burst;
  Clock::time_point m_windowStart{};
  unsigned m_written = 0;
  unsigned long m_held = 0;
};
