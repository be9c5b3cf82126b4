// One event loop of the HTTP front door (http_front_door.h): a thread with
// its own epoll set that reads HTTP/1.1 requests on its keep-alive
// connections, runs each on the engine's request manager
// (http_request_runner.h) and writes the reply when the request ends. The
// loop never waits for a request: handler threads hand finished requests
// back through the loop's completion queue, so a slow AppLogic holds up only
// its own connection. The first loop also accepts clients and deals them
// out to the loops in turn.
//
// Limits: MaxConnections open clients over all loops and
// MaxConnectionsPerAddress of one peer address (more get 503 and are
// closed; from HttpSettings::HalfSentLimit clients of an address on, a
// newcomer from there first closes that address's client whose head has
// been on its way the longest), MaxHeaderBytes, MaxHeaders and MaxBodyBytes per request
// (414/431/413), HeaderTimeoutSeconds for a request's head (408), and
// IdleTimeoutSeconds for idle clients (closed), clients slow to send a
// request (408) and clients slow to read a reply (closed).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "gx/context.h"
#include "gx/ptr.h"
#include "http/http_connection.h"
#include "http/http_request_runner.h"
#include "http/http_settings.h"
#include "http/request_completion_queue.h"

namespace gx::engine {

class HttpLoop;

// What the loops of one front door share.
struct HttpLoopGroup {
  std::vector<HttpLoop*> loops;
  std::atomic<size_t> sockets{0};  // open client sockets over all loops
  size_t nextLoop = 0;             // the accepting loop's turn counter
  HttpStartFailures startFailures;

  // Counts one more client of `address`; false (counting nothing) when it
  // has `limit` already. Each true is matched by one ReleaseAddress.
  bool TakeAddress(const std::string& address, uint32_t limit);
  void ReleaseAddress(const std::string& address);
  // The clients of `address` counted now.
  uint32_t AddressClients(const std::string& address);

 private:
  std::mutex addressLock;
  std::unordered_map<std::string, uint32_t> perAddress;  // open clients by peer address
};

class HttpLoop {
 public:
  // `listener` is the listening socket for the accepting loop, -1 for the
  // others; the front door owns it and the group.
  HttpLoop(const HttpSettings& settings, GXPtr<IGXContext> context, HttpLoopGroup& group, int listener);
  ~HttpLoop();
  HttpLoop(const HttpLoop&) = delete;
  HttpLoop& operator=(const HttpLoop&) = delete;

  // Starts the loop thread; false with *error when it cannot.
  bool Start(std::string* error);
  // Ends the loop thread, closes its clients and kills the requests still
  // running for them.
  void Stop();
  // What a loop does for a client handed to it before it adopts it.
  enum class Room {
    kNone,       // nothing: the client is counted for its address
    kFrontDoor,  // the front door is full and the address not yet counted:
                 // its oldest client whose head is not in goes, or the
                 // newcomer is refused (503)
    kAddress,    // its address has HalfSentLimit clients or more, and is not
                 // yet counted: its oldest client whose head is not in goes
  };
  // Hands an accepted client to this loop (from the accepting loop's thread).
  void Hand(int fd, HttpEndpoints ends, Room room = Room::kNone);

 private:
  void Run();
  void HandleEvent(uint64_t key, uint32_t events, HttpClock::time_point now);
  void AcceptAll(HttpClock::time_point now);
  void Adopt(int fd, HttpEndpoints ends, HttpClock::time_point now);
  void OnHanded(HttpClock::time_point now);
  // Closes this loop's client whose request head has been on its way the
  // longest (a silent new client counts), of `address` when given; false
  // when it has none.
  bool EvictOldestIncompleteHead(const std::string* address = nullptr);
  // Adopts a client of an address with HalfSentLimit clients or more, in
  // the place of that address's oldest client whose head is not in.
  void AdoptInPlaceOfHalfSent(int fd, HttpEndpoints ends, HttpClock::time_point now);
  // The front door is full for this newcomer (counted in the sockets, its
  // address not yet): refused with 503.
  void RefuseFull(int fd);
  // Counts the newcomer (counted in the sockets) for its address; over the
  // address's limit it is refused with 503 and false returned.
  bool TakeAddressOf(int fd, const HttpEndpoints& ends, HttpClock::time_point now);
  void Refuse(int fd, const std::string& why);
  void CloseCounted(int fd, const std::string& address);
  void OnClient(HttpConnection& connection, uint32_t events, HttpClock::time_point now);
  void Advance(HttpConnection& connection, HttpClock::time_point now);
  bool ReadNext(HttpConnection& connection, HttpClock::time_point now);
  bool WriteReply(HttpConnection& connection, HttpClock::time_point now);
  void Dispatch(HttpConnection& connection, HttpRequest request, HttpClock::time_point now);
  void OnCompletions(HttpClock::time_point now);
  // The reply of a request that ended, queued on its connection.
  void QueueEnd(HttpConnection& connection, RequestEnd& end, HttpClock::time_point now);
  void GiveBackAfterLarge();
  void Sweep(HttpClock::time_point now);
  HttpReply FailureReply(int status) const;

  void Retire(HttpConnection& connection);
  void Reap();
  void UpdateInterest(HttpConnection& connection);
  bool Watch(int fd, uint64_t key, uint32_t events);
  void PauseAccepting();
  void ResumeAccepting();
  void CloseDescriptors();

  const HttpSettings& m_settings;
  const HttpLimits m_limits;
  const GXPtr<IGXContext> m_context;
  std::shared_ptr<RequestCompletionQueue> m_completions;
  HttpRequestRunner m_runner;

  HttpLoopGroup& m_group;
  const int m_listener;  // -1: this loop does not accept
  int m_epoll = -1;
  int m_stopFd = -1;
  int m_handFd = -1;  // readable when clients were handed over
  std::thread m_thread;
  std::mutex m_handLock;
  struct Handed {
    int fd;
    HttpEndpoints ends;
    Room room;
  };
  std::vector<Handed> m_handed;  // under m_handLock

  // Owned by the loop thread.
  std::unordered_map<uint64_t, std::unique_ptr<HttpConnection>> m_connections;
  std::vector<uint64_t> m_retired;  // closed in this turn of the loop, erased at its end
  uint64_t m_nextId;
  uint64_t m_nextTicket = 1;
  bool m_acceptPaused = false;
  bool m_limitLogged = false;  // logged once until a client is accepted again
  HttpClock::time_point m_addressLimitLogged;  // at most one record a minute
  bool m_acceptFailureLogged = false;
  HttpClock::time_point m_lastSweep;
  int m_giveBackSweeps = 0;  // sweeps that still give room back after a large request
};

}  // namespace gx::engine
