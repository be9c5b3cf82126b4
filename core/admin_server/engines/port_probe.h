// Whether an engine's port still accepts, by a plain TCP connect that is
// closed at once (the connection manager keeps one connection per peer, so
// its connects cannot tell a closed port), and the waits between attempts:
// after attempt n the wait is n times the step.
#pragma once

#include <chrono>
#include <cstdint>

namespace gx::tas {

// True when a TCP connect to the IPv4 address (host order) and port is
// taken within `timeoutMs`.
bool PortAccepts(uint32_t address, uint16_t port, int timeoutMs = 1000);

// The wait after attempt `attempt` (from 1).
inline std::chrono::milliseconds BackoffAfter(unsigned attempt, unsigned long stepMs) {
  return std::chrono::milliseconds(static_cast<long long>(attempt) * static_cast<long long>(stepMs));
}

// Probes up to `attempts` times until the port no longer accepts: true as
// soon as it does not, false when it still accepts after the last attempt.
bool WaitPortClosed(uint32_t address, uint16_t port, unsigned attempts, unsigned long stepMs);

}  // namespace gx::tas
