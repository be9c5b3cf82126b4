#include "loadb_settings.h"

#include "gx/gds.h"
#include "loadb_log.h"

namespace {

uint32_t Read(IGXContext* context, const char* path, const char* name, uint32_t def) {
  unsigned long value = def;
  if (GXGDSCurrentGetLong(context, path, name, &value, def) != GX_OK) value = def;
  return static_cast<uint32_t>(value);
}

struct Interval {
  std::atomic<uint32_t> GXLoadBSettings::*value;
  const char* name;
  uint32_t def;
  unsigned long zeroId;  // logged when it reads 0
  const char* label;     // named in 0x80120028 when below the daemon interval; null: the daemon's own
};

constexpr Interval kIntervals[] = {
    {&GXLoadBSettings::daemonInterval, "LoadBDaemonInterval", 5, 0x80120019, nullptr},
    {&GXLoadBSettings::diskInterval, "DskOpMonitorInterval", 5, 0x8012001A, "DiskOps"},
    {&GXLoadBSettings::cpuInterval, "CPUPerfMonitorInterval", 15, 0x8012001B, "CPULoad"},
    {&GXLoadBSettings::memInterval, "MemThrashMonitorInterval", 15, 0x8012001C, "MemTrash"},
    {&GXLoadBSettings::execInterval, "AgentsNoMonitorInterval", 15, 0x8012001D, "ExecReq"},
    {&GXLoadBSettings::loadUpdateInterval, "ServLoadUpdateInterval", 60, 0x8012001E, "ServerUpTime"},
    {&GXLoadBSettings::servBroadcastInterval, "ServBroadcastInterval", 120, 0x8012001F, "ServBC"},
    {&GXLoadBSettings::agentBroadcastInterval, "AgentBroadcastInterval", 600, 0x80120020, "AgentBC"},
};

struct Factor {
  std::atomic<uint32_t> GXLoadBWeights::*value;
  const char* name;
  uint32_t def;
};

// Server weights, "Response-Time" last.
constexpr Factor kServerFactors[] = {
    {&GXLoadBWeights::cpu, "CPU-Usage", 35},
    {&GXLoadBWeights::mem, "Mem-Usage", 35},
    {&GXLoadBWeights::disk, "Disk-Usage", 25},
    {&GXLoadBWeights::execReqs, "Exec-Reqs", 5},
    {&GXLoadBWeights::responseTime, "Response-Time", 0},
};
// Component weights, "ResponseTime" last.
constexpr Factor kAgentFactors[] = {
    {&GXLoadBWeights::serverLoad, "ServerLoad", 40},
    {&GXLoadBWeights::cached, "AgentCached", 40},
    {&GXLoadBWeights::avgTime, "AvgExecTime", 10},
    {&GXLoadBWeights::hits, "Hits", 5},
    {&GXLoadBWeights::lastTime, "LastExecTime", 5},
    {&GXLoadBWeights::agentResponseTime, "ResponseTime", 0},
};

template <size_t N>
void ReadGroup(IGXContext* context, const char* path, const Factor (&rows)[N], uint32_t (&out)[N], uint64_t* sum) {
  *sum = 0;
  for (size_t i = 0; i < N; ++i) {
    out[i] = Read(context, path, rows[i].name, rows[i].def);
    *sum += out[i];
  }
}

template <size_t N>
void Store(GXLoadBWeights& w, const Factor (&rows)[N], const uint32_t (&values)[N]) {
  for (size_t i = 0; i < N; ++i) (w.*rows[i].value).store(values[i]);
}

template <size_t N>
void StoreDefaults(GXLoadBWeights& w, const Factor (&rows)[N]) {
  for (const Factor& f : rows) (w.*f.value).store(f.def);
}

}  // namespace

void GXLoadBSettings::ReadFactors(IGXContext* context, GXLoadBLog& log) {
  log.mask = Read(context, GXLOADB_PATH, "Log", 0);

  for (const Interval& row : kIntervals) {
    uint32_t value = Read(context, GXLOADB_PATH, row.name, row.def);
    if (value == 0) {
      value = row.def;
      log.Write(row.zeroId, GX_SEV_WARNING, row.name, value);
    }
    const uint32_t daemon = daemonInterval.load();
    if (row.label && value < daemon) {
      value = daemon;
      log.Write(GXMSG_LOADB_BELOWDAEMON, GX_SEV_WARNING, row.label, row.name, value);
    }
    (this->*row.value).store(value);
  }

  agentMaxHop = Read(context, GXLOADB_PATH, "AgentMaxHop", 1);
  if (agentMaxHop == 0) log.Write(GXMSG_LOADB_ZEROHOPS, GX_SEV_WARNING);

  uint32_t server[5];
  uint64_t serverSum;
  ReadGroup(context, GXLOADB_SERVER_FACTORS, kServerFactors, server, &serverSum);
  const bool serverResponse = server[4] != 0;
  if (serverSum != 100) {
    log.Write(GXMSG_LOADB_SERVERWEIGHTS, GX_SEV_WARNING, static_cast<long>(serverSum));
    StoreDefaults(weights, kServerFactors);
  } else if (serverResponse && (server[0] || server[1] || server[2] || server[3])) {
    log.Write(GXMSG_LOADB_RESPONSETIME, GX_SEV_WARNING, GXLOADB_SERVER_FACTORS);
    StoreDefaults(weights, kServerFactors);
  } else {
    Store(weights, kServerFactors, server);
  }

  uint32_t agent[6];
  uint64_t agentSum;
  ReadGroup(context, GXLOADB_AGENT_FACTORS, kAgentFactors, agent, &agentSum);
  const bool serverResponseInUse = weights.responseTime.load() != 0;
  if (agentSum != 100) {
    log.Write(GXMSG_LOADB_AGENTWEIGHTS, GX_SEV_WARNING, static_cast<long>(agentSum));
    StoreDefaults(weights, kAgentFactors);
  } else if (agent[5] && (agent[1] || agent[2] || agent[3] || agent[4] || (agent[0] && !serverResponseInUse))) {
    log.Write(GXMSG_LOADB_RESPONSETIME, GX_SEV_WARNING, GXLOADB_AGENT_FACTORS);
    StoreDefaults(weights, kAgentFactors);
  } else {
    Store(weights, kAgentFactors, agent);
  }
  UpdateInUse();
}

void GXLoadBSettings::ReadSwitches(IGXContext* context) {
  disable = Read(context, GXLOADB_PATH, "Disable", 0);
  roundRobin = Read(context, GXLOADB_PATH, "RoundRobin", 0);
  mcastAppStats = Read(context, GXLOADB_PATH, "McastAppStats", 0);
  enabled = disable == 0 && roundRobin == 0;
}

namespace {

#define GXLOADB_LIVE(member) [](GXLoadBSettings& s) -> std::atomic<uint32_t>* { return &s.member; }

constexpr GXLoadBParam kParams[] = {
    {10, GXLOADB_SERVER_FACTORS, "CPU-Usage", GXLOADB_LIVE(weights.cpu)},
    {20, GXLOADB_SERVER_FACTORS, "Disk-Usage", GXLOADB_LIVE(weights.disk)},
    {30, GXLOADB_SERVER_FACTORS, "Mem-Usage", GXLOADB_LIVE(weights.mem)},
    {40, GXLOADB_SERVER_FACTORS, "Exec-Reqs", GXLOADB_LIVE(weights.execReqs)},
    {45, GXLOADB_SERVER_FACTORS, "Response-Time", GXLOADB_LIVE(weights.responseTime)},
    {50, GXLOADB_AGENT_FACTORS, "AgentCached", GXLOADB_LIVE(weights.cached)},
    {60, GXLOADB_AGENT_FACTORS, "AvgExecTime", GXLOADB_LIVE(weights.avgTime)},
    {70, GXLOADB_AGENT_FACTORS, "LastExecTime", GXLOADB_LIVE(weights.lastTime)},
    {80, GXLOADB_AGENT_FACTORS, "Hits", GXLOADB_LIVE(weights.hits)},
    {90, GXLOADB_AGENT_FACTORS, "ServerLoad", GXLOADB_LIVE(weights.serverLoad)},
    {95, GXLOADB_AGENT_FACTORS, "ResponseTime", GXLOADB_LIVE(weights.agentResponseTime)},
    {100, GXLOADB_PATH, "LoadBDaemonInterval", GXLOADB_LIVE(daemonInterval)},
    {110, GXLOADB_PATH, "AgentBroadcastInterval", GXLOADB_LIVE(agentBroadcastInterval)},
    {120, GXLOADB_PATH, "ServBroadcastInterval", GXLOADB_LIVE(servBroadcastInterval)},
    {130, GXLOADB_PATH, "ServLoadUpdateInterval", GXLOADB_LIVE(loadUpdateInterval)},
    {140, GXLOADB_PATH, "CPUPerfMonitorInterval", GXLOADB_LIVE(cpuInterval)},
    {150, GXLOADB_PATH, "DskOpMonitorInterval", GXLOADB_LIVE(diskInterval)},
    {160, GXLOADB_PATH, "MemThrashMonitorInterval", GXLOADB_LIVE(memInterval)},
    {170, GXLOADB_PATH, "AgentsNoMonitorInterval", GXLOADB_LIVE(execInterval)},
    {180, GXLOADB_PATH, "AgentMaxHop", GXLOADB_LIVE(agentMaxHop)},
    {190, GXLOADB_PATH, "McastAppStats", GXLOADB_LIVE(mcastAppStats)},
    {200, GXLOADB_PATH, "Disable", GXLOADB_LIVE(disable)},
};

#undef GXLOADB_LIVE

}  // namespace

std::span<const GXLoadBParam> GXLoadBParams() { return kParams; }

const GXLoadBParam* GXLoadBFindParam(uint16_t id) {
  for (const GXLoadBParam& p : kParams)
    if (p.id == id) return &p;
  return nullptr;
}

void GXLoadBApplyParam(GXLoadBSettings& settings, const GXLoadBParam& param, uint32_t value) {
  param.live(settings)->store(value);
  switch (param.id) {
    case 180: settings.maxHops = value; break;
    case 200: settings.enabled = value == 0; break;
    default: if (param.id < 100) settings.UpdateInUse(); break;
  }
}
