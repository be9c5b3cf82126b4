// The client connections of the administration port, served without a
// thread each: the listener hands over each client's socket once its hello
// is answered (IGXClientSocketSink), one thread polls them all (epoll) and
// reads their frames without blocking, and each whole request goes to a
// bounded pool of serving threads (Admin\ClientServingThreads), which serve
// it under the request lock as every request is served. A connection has
// one request in service at a time, in the order they came, and nothing
// more is read from it until its reply is out.
//
// The roster (client_roster.h) admits, evicts and times out these
// connections as before: closing one shuts its socket down, and the loop
// sees it end and lets it go. Key holders (engines, peer servers) still come
// through the listener's Accept and are served by a thread each.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "client_socket.h"
#include "gx/connmgr.h"
#include "gx/ptr.h"

namespace gx::tas {

class ClientLoop final : public IGXClientSocketSink {
 public:
  // Starts the loop and `servingThreads` serving threads (at least 1);
  // frames over `maxMessage` bytes end their connection. False when the
  // threads or the poll cannot be made.
  bool Start(size_t servingThreads, size_t maxMessage);
  // Ends the loop: every client connection is shut down and let go, and
  // no request is started after it (one in service finishes on its own).
  void Stop();
  void TakeClientSocket(int fd) override;

 private:
  struct Job {
    GXPtr<ClientSocket> socket;
    ClientSocket::Frame frame;
    bool end = false;  // no request: the connection ended, its state goes
  };
  // What the loop knows of a connection (the loop thread's alone).
  struct Held {
    GXPtr<ClientSocket> socket;
    bool busy = false;     // a request of it is queued or in service
    bool ended = false;    // its socket ended while busy
    bool writing = false;  // its reply waits for room
  };

  void LoopMain();
  void ServeMain();
  // The inbox: sockets taken and requests served, posted by other threads.
  void Post(std::vector<ClientSocket*>* into, ClientSocket* socket);
  void Wake();
  void Add(GXPtr<ClientSocket> socket);
  void OnEvent(Held& held, uint32_t events);
  // Reads the connection's next request, if whole, and hands it to a
  // serving thread.
  void ReadFrom(Held& held);
  void Served(Held& held);
  // Lets the connection go: out of the poll and the roster, its state
  // released, its descriptor closed.
  void Let(Held& held);
  void Watch(Held& held, uint32_t events);

  size_t m_maxMessage = 0;
  int m_poll = -1;
  int m_wake = -1;
  std::thread m_loop;

  std::mutex m_mutex;  // the inbox, the job queue and the flags below
  std::condition_variable m_jobReady;
  std::vector<ClientSocket*> m_taken;   // each with one reference
  std::vector<ClientSocket*> m_served;  // each with one reference
  std::deque<Job> m_jobs;
  size_t m_threads = 0;
  bool m_started = false;
  bool m_stop = false;

  std::unordered_map<ClientSocket*, Held> m_held;  // the loop thread's
};

// The loop of this server's administration port (never destroyed: its
// serving threads may run until the process ends).
ClientLoop& ServerClientLoop();

}  // namespace gx::tas
