// The protocol manager's threads: GXRunConn receives on one connection and
// dispatches each message; GXRunConnAccept keeps one listener accepting.
// Each object is made by Fork, lives on its thread and is destroyed by its
// thread procedure; it counts what it holds.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "gx/connmgr.h"
#include "gx/ptr.h"
#include "gx/thread.h"
#include "prot_mgr.h"

// Threads of one connection at most: the receiving one and those that were
// handed off (running a protocol's long work, or idle).
inline constexpr unsigned kMaxConnThreads = 64;
// An idle thread of a connection ends after this long without a hand-off.
inline constexpr auto kIdleConnThread = std::chrono::seconds(30);
// A hand-off to an idle thread wakes nobody at first: an idle thread takes
// receiving over once the dispatch has run this long, and a dispatch that
// ends before simply receives on (most end in microseconds, and a wake per
// message cost more than the message). One idle thread looks that often
// while hand-offs came within the last kLazyTicking.
inline constexpr auto kLazyHandOff = std::chrono::milliseconds(1);
inline constexpr auto kLazyTicking = std::chrono::milliseconds(100);

class GXRunConn;

// The threads that take turns receiving on one connection. One receives and
// dispatches, in order; a protocol may have it hand receiving off to
// another thread (an idle one, or a new one) so that it can run long work;
// once that work is done the thread waits idle for a later hand-off.
struct GXConnThreads {
  std::mutex mutex;
  std::condition_variable turn;
  unsigned threads = 1;  // of the connection
  unsigned idle = 0;     // waiting for a turn
  unsigned turns = 0;    // hand-offs that an idle thread is to take
  bool closed = false;   // receiving failed: idle threads end
  // The dispatch that handed off without a wake (kLazyHandOff), since when;
  // until when an idle thread looks for one; whether one is looking.
  const GXRunConn* lazyOwner = nullptr;
  std::chrono::steady_clock::time_point lazySince, tickUntil;
  unsigned ticking = 0;
};

// Tries of the accept thread's connection to its own engine at start; the
// pause after try i is (1099 + 100 i) / 1000 whole seconds.
inline constexpr int kSelfConnectTries = 20;

class GXRunConn {
 public:
  static HRESULT Fork(GXProtMgr* manager, IGXConn* conn);
  // IGXProtHandOff: from a protocol on the thread that is dispatching a
  // message of `conn`.
  static HRESULT HandOff(IGXConn* conn);
  // Receives until the connection fails (the result of the last receive),
  // or until, handed off, it waits idle in vain.
  HRESULT Main();

 private:
  static unsigned long Proc(void* argument);
  // False when the thread is to end.
  bool AwaitTurn();
  GXPtr<GXProtMgr> m_manager;
  GXPtr<IGXConn> m_conn;
  GXPtr<IGXThread> m_thread;
  std::shared_ptr<GXConnThreads> m_threads = std::make_shared<GXConnThreads>();
  bool m_handedOff = false;
  GXProtMgr::SnapshotCache m_protocols;  // this thread's last look at the protocol list
};

class GXRunConnAccept {
 public:
  static HRESULT Fork(GXProtMgr* manager, IGXConnAccept* listener);
  // Accepts until the listener fails and gives that failure;
  // GXE_CONN_CLOSED when it was closed on purpose.
  HRESULT Main();

 private:
  static unsigned long Proc(void* argument);
  void ConnectToSelf();
  GXPtr<GXProtMgr> m_manager;
  GXPtr<IGXConnAccept> m_listener;
  GXPtr<IGXThread> m_thread;
};
