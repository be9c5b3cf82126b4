// A peer administration server of the cluster as a command target. It is
// reached only over a connection of the connection manager, which proves
// the installation key both ways before a byte of a request goes out; the
// peer learns which server instances it runs by asking it once (ENUMTES
// with scope 20) and keeps the answer.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "cmd_target.h"
#include "instance_list.h"

namespace gx::tas {

// Capacity of the target arrays of the fan-outs.
inline constexpr uint16_t kMaxTargets = 2098;
// Instances of one peer that are remembered.
inline constexpr size_t kPeerInstances = 32;

class GXTAS final : public GXCmdTarget {
 public:
  // A peer at the address and admin port the group reported, not connected.
  GXTAS(uint32_t address, uint32_t port) : m_address(address), m_port(port) {}

  uint32_t Address() const { return m_address; }
  uint32_t Port() const { return m_port; }

  // Connected, or connected now: true. A disabled peer is not contacted; a
  // connection that cannot be made disables the peer (logged).
  bool IsAlive();
  // Whether the peer runs the instance whose main engine is at that address
  // and port (only the host address is compared with the peer's). The
  // first question asks the peer for its instances; a peer that answers
  // with garbage is disabled.
  bool IsTESMember(uint32_t address, uint32_t port);
  // Drops the connection and marks the peer disabled.
  void DisableTarget() override;
  // The peer was heard of again.
  void Enable() { m_disabled = false; }
  bool Disabled() const { return m_disabled; }
  int TargetType() const override { return 2; }

  // The instance of this peer that a re-initialisation names.
  void SaveInfo(uint32_t address, uint32_t port) {
    m_savedAddress = address;
    m_savedPort = port;
  }
  void GetSavedInfo(uint32_t* address, uint32_t* port) const {
    if (address) *address = m_savedAddress;
    if (port) *port = m_savedPort;
  }

  // Takes the instance list of a reply: the ports of the entries on the
  // peer's host fill the free places of the cache; other entries are
  // logged. A failure status takes nothing. False (nothing taken) for a
  // reply that cannot be read.
  bool TakeInstances(const uint8_t* reply, size_t length);
  // The cached ports, in order (tests).
  std::vector<uint32_t> CachedPorts();

 private:
  ~GXTAS() override;
  bool CacheHolds(uint32_t port) const;

  const uint32_t m_address, m_port;
  std::atomic<bool> m_disabled{false};
  uint32_t m_cache[kPeerInstances] = {};  // ports; 0 is a free place; under m_lock
  std::atomic<uint32_t> m_savedAddress{0}, m_savedPort{0};
};

}  // namespace gx::tas
