// The engine's HTTP front door: it plays the web connector and the web
// request receiver. It listens on the configured address and port
// (http_settings.h), reads HTTP/1.1 requests on keep-alive connections with
// one event-loop thread (epoll), runs each on the engine's request manager
// (http_request_runner.h) and writes the reply when the request ends. The
// loop never waits for a request: handler threads hand finished requests
// back through a completion queue, so a slow AppLogic holds up only its own
// connection.
//
// Limits: MaxConnections open clients (more get 503 and are closed),
// MaxHeaderBytes and MaxBodyBytes per request (414/431/413), and
// IdleTimeoutSeconds for idle clients (closed), clients slow to send a
// request (408) and clients slow to read a reply (closed).
#pragma once

#include <cstdint>
#include <memory>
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

class HttpFrontDoor {
 public:
  HttpFrontDoor(HttpSettings settings, GXPtr<IGXContext> context);
  ~HttpFrontDoor();
  HttpFrontDoor(const HttpFrontDoor&) = delete;
  HttpFrontDoor& operator=(const HttpFrontDoor&) = delete;

  // Listens and starts the loop thread; false (logged) when it cannot.
  bool Start();
  // Stops listening, ends the loop thread, closes every client and kills
  // the requests still running for them.
  void Stop();

  // The port listened on (the one taken when Port is 0).
  uint16_t Port() const { return m_port; }

 private:
  void Run();
  void HandleEvent(uint64_t key, uint32_t events, HttpClock::time_point now);
  void AcceptAll(HttpClock::time_point now);
  void Refuse(int fd);
  void OnClient(HttpConnection& connection, uint32_t events, HttpClock::time_point now);
  void Advance(HttpConnection& connection, HttpClock::time_point now);
  bool ReadNext(HttpConnection& connection, HttpClock::time_point now);
  bool WriteReply(HttpConnection& connection, HttpClock::time_point now);
  void Dispatch(HttpConnection& connection, HttpRequest request, HttpClock::time_point now);
  void OnCompletions(HttpClock::time_point now);
  void Sweep(HttpClock::time_point now);
  HttpReply FailureReply(int status) const;

  void Retire(HttpConnection& connection);
  void Reap();
  void UpdateInterest(HttpConnection& connection);
  bool Watch(int fd, uint64_t key, uint32_t events);
  void PauseAccepting();
  void ResumeAccepting();
  void CloseDescriptors();

  const HttpSettings m_settings;
  const HttpLimits m_limits;
  const GXPtr<IGXContext> m_context;
  std::shared_ptr<RequestCompletionQueue> m_completions;
  HttpRequestRunner m_runner;

  int m_epoll = -1;
  int m_listener = -1;
  int m_stopFd = -1;
  uint16_t m_port = 0;
  std::thread m_thread;

  // Owned by the loop thread.
  std::unordered_map<uint64_t, std::unique_ptr<HttpConnection>> m_connections;
  std::vector<uint64_t> m_retired;  // closed in this turn of the loop, erased at its end
  size_t m_sockets = 0;             // connections whose socket is open
  uint64_t m_nextId;
  uint64_t m_nextTicket = 1;
  bool m_acceptPaused = false;
  bool m_limitLogged = false;  // logged once until a client is accepted again
  bool m_acceptFailureLogged = false;
  HttpClock::time_point m_lastSweep;
};

}  // namespace gx::engine
