// The balancer's settings below the instance key ("LOADB"), each with its
// default in one place, the rules that correct them at Initialize, and the
// live switches they set.
//
//   LOADB                      Log, the eight intervals, AgentMaxHop, Disable,
//                              RoundRobin, McastAppStats
//   LOADB\ServerLoadFactors    CPU-Usage, Mem-Usage, Disk-Usage, Exec-Reqs, Response-Time
//   LOADB\AgentLoadFactors     ServerLoad, AgentCached, AvgExecTime, Hits,
//                              LastExecTime, ResponseTime
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "gx/context.h"
#include "load_weights.h"

class GXLoadBLog;

inline constexpr char GXLOADB_PATH[] = "LOADB";
inline constexpr char GXLOADB_SERVER_FACTORS[] = "LOADB\\ServerLoadFactors";
inline constexpr char GXLOADB_AGENT_FACTORS[] = "LOADB\\AgentLoadFactors";

struct GXLoadBSettings {
  GXLoadBWeights weights;
  // Seconds.
  std::atomic<uint32_t> daemonInterval{5}, diskInterval{5}, cpuInterval{15}, memInterval{15}, execInterval{15},
      loadUpdateInterval{60}, servBroadcastInterval{120}, agentBroadcastInterval{600};
  std::atomic<uint32_t> agentMaxHop{1};  // as configured
  std::atomic<uint32_t> disable{0}, roundRobin{0}, mcastAppStats{0};

  // The live state the choice reads.
  std::atomic<uint32_t> maxHops{0};  // 0 while Initialize runs: not ready
  std::atomic<bool> enabled{true};
  std::atomic<bool> serverFigures{true}, componentFigures{true};

  // Initialize step 3: "Log" through the agent load factors, in order,
  // each corrected and logged by its rule; then the two in-use flags.
  void ReadFactors(IGXContext* context, GXLoadBLog& log);
  // Initialize step 6: "Disable", "RoundRobin", "McastAppStats".
  void ReadSwitches(IGXContext* context);
  void UpdateInUse() {
    serverFigures = weights.ServerFiguresInUse();
    componentFigures = weights.ComponentFiguresInUse();
  }
};

// The parameters of the administration commands 100 and 110: id, the
// configuration value and the live value it sets.
struct GXLoadBParam {
  uint16_t id;
  const char* path;
  const char* name;
  std::atomic<uint32_t>* (*live)(GXLoadBSettings&);
};
std::span<const GXLoadBParam> GXLoadBParams();
const GXLoadBParam* GXLoadBFindParam(uint16_t id);
// Sets a live value as command 100 does ("Disable" also sets the enabled
// flag, "AgentMaxHop" the hop count in use; weights renew the in-use flags).
void GXLoadBApplyParam(GXLoadBSettings& settings, const GXLoadBParam& param, uint32_t value);
