// The HTTP front door's settings, below the key "HTTP" of the instance (or of
// one engine, which then wins value by value; GXGDSCurrentHierGetLong):
//
//   Value               Type    Default    Bounds         Meaning
//   Enabled             number  1          0-1            0: no front door
//   Address             text    127.0.0.1  numeric IPv4   the address to listen on
//                                          or IPv6
//   Port                number  18080      0-65535        0: any free port (the log says which)
//   MaxConnections      number  1024       1-65536        clients served at once; more get 503
//   MaxHeaderBytes      number  16384      256-1048576    request line and headers; 414/431
//   MaxBodyBytes        number  1048576    0-268435456    body after chunked decoding; 413
//   IdleTimeoutSeconds  number  30         1-3600         how long an idle keep-alive client,
//                                                         one slow to send its request (408) and
//                                                         one slow to read its reply are kept
//   EventLoops          number  0          0-64           event-loop threads serving clients;
//                                                         0: one per four processors, 1 to 4
//   MaxFormFields       number  10000      1-1000000      fields of the query string and a form
//                                                         body together; 400
//   MaxHeaders          number  100        1-10000        header lines of one request; 431
//   HeaderTimeoutSeconds number 10         1-3600         from a request's first byte to the end
//                                                         of its head; 408 (the body then has
//                                                         IdleTimeoutSeconds)
//   MaxConnectionsPerAddress number 0      0-65536        clients of one address at once; more
//                                                         get 503; 0: three quarters of
//                                                         MaxConnections (768 of 1024), more
//                                                         than a proxy in front, whose clients
//                                                         all come from its one address, keeps
//                                                         open, and a quarter left for others
//   Sticky              number  0          0-1            1: every request asks the unit binder
//                                                         to keep its client on one engine
//   ReachedOverTLS      number  0          0-1            1: clients reach the front door over TLS
//                                                         (a proxy in front ends it): the cookies
//                                                         it sets are Secure
//
// A value of the wrong type or out of bounds is reported and its default is
// used.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace gx::engine {

inline constexpr char kHttpSettingsKey[] = "HTTP";
inline constexpr uint32_t kDefaultMaxFormFields = 10000;

struct HttpSettings {
  uint32_t enabled = 1;
  std::string address = "127.0.0.1";
  uint32_t port = 18080;
  uint32_t maxConnections = 1024;
  uint32_t maxHeaderBytes = 16384;
  uint32_t maxBodyBytes = 1048576;
  uint32_t idleTimeoutSeconds = 30;
  uint32_t eventLoops = 0;
  uint32_t maxFormFields = kDefaultMaxFormFields;
  uint32_t maxHeaders = 100;
  uint32_t headerTimeoutSeconds = 10;
  uint32_t maxConnectionsPerAddress = 0;
  uint32_t sticky = 0;
  uint32_t reachedOverTls = 0;

  // MaxConnectionsPerAddress with 0 worked out: three quarters of
  // MaxConnections, at least 1. A front door behind a proxy sees every
  // client from the proxy's address, so the share is one a proxy's few
  // hundred connections do not reach; the rest stays for other addresses.
  uint32_t AddressLimit() const {
    if (maxConnectionsPerAddress) return maxConnectionsPerAddress;
    return std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t{maxConnections} * 3 / 4));
  }
  // From this many clients of one address on, a newcomer from there takes
  // the place of that address's client whose request head has been on its
  // way the longest: clients whose heads are not in hold at most this many
  // places (three quarters of AddressLimit, fewer than all of them), and
  // the rest stay for requests that come whole.
  uint32_t HalfSentLimit() const {
    const uint32_t limit = AddressLimit();
    return limit - std::max<uint32_t>(1, limit / 4);
  }
};

// The event loops for EventLoops 0: one per four processors, at least 1 and
// at most 4.
uint32_t DefaultHttpEventLoops();

// A value that was not used, and why.
struct HttpSettingProblem {
  std::string name;
  std::string reason;
  uint32_t defaultUsed = 0;
};

// Reads every setting from the current engine's configuration.
HttpSettings ReadHttpSettings(std::vector<HttpSettingProblem>* problems);

}  // namespace gx::engine
