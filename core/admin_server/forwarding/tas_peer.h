// The other administration servers of the cluster, as command targets. The
// peer table is empty until peers are found: FindTAS finds none and EnumTAS
// adds none.
#pragma once

#include <atomic>
#include <cstdint>

#include "cmd_target.h"

namespace gx::tas {

// Capacity of the target arrays of the fan-outs.
inline constexpr uint16_t kMaxTargets = 2098;

class GXTAS final : public GXCmdTarget {
 public:
  GXTAS() = default;
  // The instance of this peer that a re-initialisation names.
  void SaveInfo(uint32_t address, uint32_t port) {
    m_savedAddress = address;
    m_savedPort = port;
  }
  void GetSavedInfo(uint32_t* address, uint32_t* port) const {
    *address = m_savedAddress;
    *port = m_savedPort;
  }
  void DisableTarget() override { m_disabled = true; }
  bool Disabled() const { return m_disabled; }
  int TargetType() const override { return 2; }

 private:
  ~GXTAS() override = default;
  std::atomic<uint32_t> m_savedAddress{0}, m_savedPort{0};
  std::atomic<bool> m_disabled{false};
};

// The live peer that runs the instance, with a reference; null when none.
GXTAS* FindTAS(uint32_t address, uint32_t port);
// Appends the live peers at peers[*count] while *count is below capacity,
// each with a reference.
HRESULT EnumTAS(GXTAS** peers, uint16_t* count, uint16_t capacity);
// Brings the peer table in line with the cluster's table of servers again
// (module 31's sub-command 510). 0.
HRESULT LoadTASDB();

}  // namespace gx::tas
