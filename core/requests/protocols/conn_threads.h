// The threads that take turns receiving on one connection (GXConnThreads),
// and the one watch of a protocol manager that wakes an idle thread of a
// connection whose dispatch runs long after a lazy hand-off (GXLazyWatch).
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

class GXProtMgr;
class GXRunConn;

// Threads of one connection at most: the receiving one and those that were
// handed off (running a protocol's long work, or idle).
inline constexpr unsigned kMaxConnThreads = 64;
// An idle thread of a connection ends after this long without a hand-off.
inline constexpr auto kIdleConnThread = std::chrono::seconds(30);
// A hand-off to an idle thread wakes nobody at first: an idle thread takes
// receiving over once the dispatch has run this long, and a dispatch that
// ends before simply receives on (most end in microseconds, and a wake per
// message cost more than the message). The manager's watch looks that often
// while any of its connections handed off within the last kLazyTicking.
inline constexpr auto kLazyHandOff = std::chrono::milliseconds(1);
inline constexpr auto kLazyTicking = std::chrono::milliseconds(100);

// One receives and dispatches, in order; a protocol may have it hand
// receiving off to another thread (an idle one, or a new one) so that it can
// run long work; once that work is done the thread waits idle for a later
// hand-off.
struct GXConnThreads {
  std::mutex mutex;
  std::condition_variable turn;
  unsigned threads = 1;  // of the connection
  unsigned idle = 0;     // waiting for a turn
  unsigned turns = 0;    // hand-offs that an idle thread is to take
  bool closed = false;   // receiving failed: idle threads end
  // The dispatch that handed off without a wake (kLazyHandOff), since when;
  // until when the watch looks at the connection, and whether it does.
  const GXRunConn* lazyOwner = nullptr;
  std::chrono::steady_clock::time_point lazySince, tickUntil;
  bool watched = false;
};

// One thread for all the connections of a manager, made on the first lazy
// hand-off and ended once no connection handed off within kLazyTicking.
// Every kLazyHandOff it wakes an idle thread of each connection whose lazy
// hand-off has waited that long (the idle thread then takes receiving
// over). Locks: a connection's mutex, then the watch's, never the other way.
class GXLazyWatch {
 public:
  explicit GXLazyWatch(GXProtMgr* manager) : m_manager(manager) {}
  // Under `threads`'s mutex, from a lazy hand-off on it: watches the
  // connection until kLazyTicking after its last one. False when the watch
  // cannot run (no thread service): the hand-off must wake a thread itself.
  bool Watch(const std::shared_ptr<GXConnThreads>& threads);

 private:
  static unsigned long Proc(void* argument);
  void Main();

  GXProtMgr* m_manager;  // the owner; its watch thread holds it counted
  std::mutex m_mutex;    // the list and whether the thread runs
  std::vector<std::weak_ptr<GXConnThreads>> m_conns;
  bool m_running = false;
};
