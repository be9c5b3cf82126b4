// The balancer's settings below the instance key ("LOADB"), each with its
// default in one place (the rows below), the rules that correct them at
// Initialize, and the live switches they set.
#pragma once

#include <atomic>
#include <cstdint>
#include <iterator>
#include <span>

#include "gx/context.h"
#include "gx/setting_rows.h"
#include "load_weights.h"

class GXLoadBLog;

inline constexpr char GXLOADB_PATH[] = "LOADB";
inline constexpr char GXLOADB_SERVER_FACTORS[] = "LOADB\\ServerLoadFactors";
inline constexpr char GXLOADB_AGENT_FACTORS[] = "LOADB\\AgentLoadFactors";

// The rows of kLoadBSettings, in its order.
enum GXLoadBRow : uint8_t {
  kLoadBLog,
  kLoadBDaemonInterval,
  kLoadBDiskInterval,
  kLoadBCpuInterval,
  kLoadBMemInterval,
  kLoadBExecInterval,
  kLoadBLoadUpdateInterval,
  kLoadBServBroadcastInterval,
  kLoadBAgentBroadcastInterval,
  kLoadBAgentMaxHop,
  kLoadBDisable,
  kLoadBRoundRobin,
  kLoadBMcastAppStats,
  kLoadBProcDirectory,
  kLoadBCpuWeight,
  kLoadBMemWeight,
  kLoadBDiskWeight,
  kLoadBExecReqsWeight,
  kLoadBResponseTimeWeight,
  kLoadBServerLoadWeight,
  kLoadBCachedWeight,
  kLoadBAvgTimeWeight,
  kLoadBHitsWeight,
  kLoadBLastTimeWeight,
  kLoadBAgentResponseTimeWeight,
  kLoadBRowCount,
};

// Read at Initialize (the module's start, command 10, and command 100
// unless it keeps); a number is read as an unsigned 32-bit word. The ids
// are those of commands 100 and 110, which set the value in use at once.
#define GXLOADB_INTERVAL(row_name, def, id, what)                                                                   \
  {                                                                                                                 \
    .path = GXLOADB_PATH, .name = row_name, .defaultValue = def, .min = 0, .max = 0xFFFFFFFF, .zero = kZeroDefault, \
    .effect = GXSettingEffect::Set, .description = "seconds between " what " (at least LoadBDaemonInterval)",       \
    .adminId = id                                                                                                   \
  }
#define GXLOADB_WEIGHT(row_path, row_name, def, id, what)                                 \
  {                                                                                       \
    .path = row_path, .name = row_name, .defaultValue = def, .min = 0, .max = 0xFFFFFFFF, \
    .effect = GXSettingEffect::Set, .description = "weight of " what, .adminId = id       \
  }
inline constexpr GXSettingRow kLoadBSettings[] = {
    {.path = GXLOADB_PATH,
     .name = "Log",
     .min = 0,
     .max = 0xFFFFFFFF,
     .effect = GXSettingEffect::Reload,
     .description = "what the balancer logs, bits: 1 every choice, 2 server figures, 4 component reports"},
    {.path = GXLOADB_PATH,
     .name = "LoadBDaemonInterval",
     .defaultValue = 5,
     .min = 0,
     .max = 0xFFFFFFFF,
     .zero = kZeroDefault,
     .effect = GXSettingEffect::Set,
     .description = "seconds between the daemon's rounds",
     .adminId = 100},
    GXLOADB_INTERVAL("DskOpMonitorInterval", 5, 150, "disk operation measures"),
    GXLOADB_INTERVAL("CPUPerfMonitorInterval", 15, 140, "processor measures"),
    GXLOADB_INTERVAL("MemThrashMonitorInterval", 15, 160, "memory paging measures"),
    GXLOADB_INTERVAL("AgentsNoMonitorInterval", 15, 170, "counts of running requests"),
    GXLOADB_INTERVAL("ServLoadUpdateInterval", 60, 130, "updates of this server's load"),
    GXLOADB_INTERVAL("ServBroadcastInterval", 120, 120, "broadcasts of this server's figures"),
    GXLOADB_INTERVAL("AgentBroadcastInterval", 600, 110, "broadcasts of the components' figures"),
    {.path = GXLOADB_PATH,
     .name = "AgentMaxHop",
     .defaultValue = 1,
     .min = 0,
     .max = 0xFFFFFFFF,
     .zeroMeans = "the balancer stays inactive (logged)",
     .effect = GXSettingEffect::Set,
     .description = "servers a request may be passed on to",
     .adminId = 180},
    {.path = GXLOADB_PATH,
     .name = "Disable",
     .min = 0,
     .max = 0xFFFFFFFF,
     .effect = GXSettingEffect::Set,
     .description = "nonzero: no balancing, every request runs where it arrives",
     .adminId = 200},
    {.path = GXLOADB_PATH,
     .name = "RoundRobin",
     .min = 0,
     .max = 0xFFFFFFFF,
     .effect = GXSettingEffect::Reload,
     .description = "nonzero: no balancing by load"},
    {.path = GXLOADB_PATH,
     .name = "McastAppStats",
     .min = 0,
     .max = 0xFFFFFFFF,
     .effect = GXSettingEffect::Set,
     .description = "nonzero: every component's figures go to the whole group",
     .adminId = 190},
    {.path = GXLOADB_PATH,
     .name = "ProcDirectory",
     .type = GXSettingType::Text,
     .effect = GXSettingEffect::Reload,
     .description = "directory the daemon reads this server's stat, diskstats and vmstat from (the engine's own "
                    "key first)",
     .defaultText = "/proc"},
    GXLOADB_WEIGHT(GXLOADB_SERVER_FACTORS, "CPU-Usage", 35, 10, "processor use in a server's load"),
    GXLOADB_WEIGHT(GXLOADB_SERVER_FACTORS, "Mem-Usage", 35, 30, "memory paging in a server's load"),
    GXLOADB_WEIGHT(GXLOADB_SERVER_FACTORS, "Disk-Usage", 25, 20, "disk operations in a server's load"),
    GXLOADB_WEIGHT(GXLOADB_SERVER_FACTORS, "Exec-Reqs", 5, 40, "running requests in a server's load"),
    GXLOADB_WEIGHT(GXLOADB_SERVER_FACTORS, "Response-Time", 0, 45, "response time in a server's load"),
    GXLOADB_WEIGHT(GXLOADB_AGENT_FACTORS, "ServerLoad", 40, 90, "the server's load in a component's"),
    GXLOADB_WEIGHT(GXLOADB_AGENT_FACTORS, "AgentCached", 40, 50, "a cached result in a component's load"),
    GXLOADB_WEIGHT(GXLOADB_AGENT_FACTORS, "AvgExecTime", 10, 60, "average run time in a component's load"),
    GXLOADB_WEIGHT(GXLOADB_AGENT_FACTORS, "Hits", 5, 80, "hits in a component's load"),
    GXLOADB_WEIGHT(GXLOADB_AGENT_FACTORS, "LastExecTime", 5, 70, "last run time in a component's load"),
    GXLOADB_WEIGHT(GXLOADB_AGENT_FACTORS, "ResponseTime", 0, 95, "response time in a component's load"),
};
#undef GXLOADB_INTERVAL
#undef GXLOADB_WEIGHT
static_assert(std::size(kLoadBSettings) == kLoadBRowCount);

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

// The parameters of the administration commands 100 and 110: the row (its
// adminId, path and name) and the live value it sets.
struct GXLoadBParam {
  const GXSettingRow* row;
  std::atomic<uint32_t>* (*live)(GXLoadBSettings&);
};
std::span<const GXLoadBParam> GXLoadBParams();
const GXLoadBParam* GXLoadBFindParam(uint16_t id);
// Sets a live value as command 100 does ("Disable" also sets the enabled
// flag, "AgentMaxHop" the hop count in use; weights renew the in-use flags).
void GXLoadBApplyParam(GXLoadBSettings& settings, const GXLoadBParam& param, uint32_t value);
