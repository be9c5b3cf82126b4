// The client connections of the administration port that hold no
// installation key. At most `total` are open, and at most `perAddress` of
// one address. A newcomer past either takes the place of the oldest
// connection (of its address, else of all) that has not logged in and is
// not in the middle of a request; when there is none, the newcomer is
// closed. A connection must log in within `login` of its hello, and one
// that has logged in is closed once it has been idle for `idle`: one thread
// of the roster closes them. So connections that only say hello, or stop
// in the middle of a frame, hold a bounded number of threads and
// descriptors, for a bounded time, and cannot keep an administrator out.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <thread>

#include "gx/conn.h"
#include "gx/ptr.h"

namespace gx::tas {

class ClientRoster {
 public:
  using Clock = std::chrono::steady_clock;
  struct Limits {
    size_t total = 64;
    size_t perAddress = 16;
    Clock::duration login = std::chrono::seconds(30);
    Clock::duration idle = std::chrono::seconds(1800);
  };

  ~ClientRoster();
  // Ends the roster's thread and waits for it; no connection is admitted
  // after it. The server calls it before the state its log uses goes.
  void Stop();
  void Configure(const Limits& limits);

  // Takes `conn` of `address` in, or refuses it (false: the caller closes
  // it). The roster holds a reference until Leave.
  bool Admit(IGXConn* conn, uint32_t address);
  // A request of the connection is being served: it is not closed meanwhile.
  void Busy(IGXConn* conn);
  // The request is over; `loggedIn` tells whether the client holds a login
  // now. Its time starts again.
  void Idle(IGXConn* conn, bool loggedIn);
  // The connection ended.
  void Leave(IGXConn* conn);
  size_t Count();

 private:
  struct Entry {
    GXPtr<IGXConn> conn;
    uint32_t address;
    Clock::time_point deadline;
    bool loggedIn = false;
    bool busy = false;
  };
  using Entries = std::list<Entry>;  // oldest first
  Entries::iterator Find(IGXConn* conn);
  // The oldest idle entry that has not logged in, of `address` unless any.
  Entries::iterator Evictable(const uint32_t* address);
  void Sweep();

  std::mutex m_mutex;
  std::condition_variable m_changed;
  Limits m_limits;
  Entries m_entries;
  std::thread m_sweeper;
  bool m_stop = false;
};

// The roster of this server's administration port (never destroyed: its
// thread may run until the process ends).
ClientRoster& ClientConnections();

}  // namespace gx::tas
