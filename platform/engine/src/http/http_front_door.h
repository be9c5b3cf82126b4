// The engine's HTTP front door: it plays the web connector and the web
// request receiver. It listens on the configured address and port
// (http_settings.h) and serves clients with EventLoops event loops
// (http_loop.h): the first accepts and deals the clients out in turn, each
// reads, runs and answers the requests of its own clients. Spreading the
// clients spreads the work of waking handler threads and writing replies,
// which one loop alone cannot keep up with on a machine with many cores.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gx/context.h"
#include "gx/ptr.h"
#include "http/http_loop.h"
#include "http/http_settings.h"

namespace gx::engine {

class HttpFrontDoor {
 public:
  HttpFrontDoor(HttpSettings settings, GXPtr<IGXContext> context);
  ~HttpFrontDoor();
  HttpFrontDoor(const HttpFrontDoor&) = delete;
  HttpFrontDoor& operator=(const HttpFrontDoor&) = delete;

  // Listens and starts the loops; false (logged) when it cannot.
  bool Start();
  // Stops listening, ends the loops, closes every client and kills the
  // requests still running for them.
  void Stop();

  // The port listened on (the one taken when Port is 0).
  uint16_t Port() const { return m_port; }

 private:
  const HttpSettings m_settings;
  const GXPtr<IGXContext> m_context;
  int m_listener = -1;
  uint16_t m_port = 0;
  HttpLoopGroup m_group;
  std::vector<std::unique_ptr<HttpLoop>> m_loops;  // the first accepts
  bool m_running = false;
};

}  // namespace gx::engine
