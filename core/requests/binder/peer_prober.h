// PeerProber: the unit binder's watch over engines it marked down. A thread
// of its own tries each one again after a pause that starts at one second
// and doubles up to thirty: a connection through the engine's connection
// manager, which proves the installation key. One that proves is reported
// back (Recovered), and the binder uses it again. Each try is a connection
// of its own (IGXConnMgr::ProbeConn), never one made before. The thread starts with
// the first engine marked down and ends when the prober goes (at its next
// wake-up at the latest); it holds the connection manager, never the binder.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "gx/connmgr.h"
#include "gx/ptr.h"

namespace gx::bindu {

class PeerProber {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kFirstPause = std::chrono::seconds(1);
  static constexpr auto kLongestPause = std::chrono::seconds(30);
  // A try that has not proved the key by then has failed.
  static constexpr unsigned long kProbeWithinMs = 3000;

  struct Peer {
    long type;
    uint32_t host;
    uint16_t port;
    bool operator==(const Peer&) const = default;
  };

  PeerProber();
  ~PeerProber();
  PeerProber(const PeerProber&) = delete;
  PeerProber& operator=(const PeerProber&) = delete;

  // Starts watching the peer (again: its pause doubles) through `connections`.
  void Watch(const Peer& peer, GXPtr<IGXConnMgr> connections);
  // Stops watching it (enabled by hand, or the tables were read again).
  void Forget(const Peer& peer);
  void ForgetAll();
  // A number that changes whenever a peer proved again.
  uint64_t Changes() const;
  // The peers that proved since the last call.
  std::vector<Peer> Recovered();

 private:
  struct Watched {
    Peer peer;
    Clock::duration pause;
    Clock::time_point due;
  };
  struct State;
  static void Run(std::shared_ptr<State> state);

  std::shared_ptr<State> m_state;
};

}  // namespace gx::bindu
