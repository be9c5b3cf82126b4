// The HTTP front door's settings, below the key "HTTP" of the instance (or of
// one engine, which then wins value by value; GXGDSCurrentHierGetLong). Their
// rows, with defaults, bounds and meanings, are kHttpSettingRows
// (engine_rows.h); HttpSettings' initialisers are the same defaults. A value
// of the wrong type or out of bounds is reported and its default is used.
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
