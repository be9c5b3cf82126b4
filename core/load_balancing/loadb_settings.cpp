/*
 * Reads the balancer's settings from the configuration, corrects them and keeps them in atomics
 * that other threads can read while it runs. ReadFactors handles the log mask, intervals, hop
 * count and weights, and ReadSwitches the on and off switches. Small tables pair each atomic with
 * its row in kLoadBSettings, so path, name and default come from one place. A second table maps
 * administration ids to the same atomics, for changes to single values through GXLoadBApplyParam,
 * which does not apply the correcting rules.
 */
#include "loadb_settings.h"

#include "gx/gds.h"
#include "loadb_log.h"

namespace {

// Any failure gives the row's default, whatever the call left in the value: an unreadable
// "CPUPerfMonitorInterval" counts as 15.
uint32_t Read(IGXContext* context, GXLoadBRow index) {
  const GXSettingRow& row = kLoadBSettings[index];
  const auto def = static_cast<unsigned long>(row.defaultValue);
  unsigned long value = def;
  if (GXGDSCurrentGetLong(context, row.path, row.name, &value, def) != GX_OK) value = def;
  return static_cast<uint32_t>(value);
}

// Ties one interval to its row and its warnings; the member pointer lets a single loop fill all of
// them.
struct Interval {
  std::atomic<uint32_t> GXLoadBSettings::*value;
  GXLoadBRow row;
  unsigned long zeroId;  // logged when it reads 0
  const char* label;     // named in 0x80120028 when below the daemon interval; null: the daemon's own
};

// The daemon's row must stay first: the loop in ReadFactors compares the later rows with the
// daemon interval it has just stored.
constexpr Interval kIntervals[] = {
    {&GXLoadBSettings::daemonInterval, kLoadBDaemonInterval, 0x80120019, nullptr},
    {&GXLoadBSettings::diskInterval, kLoadBDiskInterval, 0x8012001A, "DiskOps"},
    {&GXLoadBSettings::cpuInterval, kLoadBCpuInterval, 0x8012001B, "CPULoad"},
    {&GXLoadBSettings::memInterval, kLoadBMemInterval, 0x8012001C, "MemTrash"},
    {&GXLoadBSettings::execInterval, kLoadBExecInterval, 0x8012001D, "ExecReq"},
    {&GXLoadBSettings::loadUpdateInterval, kLoadBLoadUpdateInterval, 0x8012001E, "ServerUpTime"},
    {&GXLoadBSettings::servBroadcastInterval, kLoadBServBroadcastInterval, 0x8012001F, "ServBC"},
    {&GXLoadBSettings::agentBroadcastInterval, kLoadBAgentBroadcastInterval, 0x80120020, "AgentBC"},
};

// Pairs a weight with its row. The order within the two tables below matters, because ReadFactors
// picks the values out by index.
struct Factor {
  std::atomic<uint32_t> GXLoadBWeights::*value;
  GXLoadBRow row;
};

// Server weights, "Response-Time" last.
constexpr Factor kServerFactors[] = {
    {&GXLoadBWeights::cpu, kLoadBCpuWeight},
    {&GXLoadBWeights::mem, kLoadBMemWeight},
    {&GXLoadBWeights::disk, kLoadBDiskWeight},
    {&GXLoadBWeights::execReqs, kLoadBExecReqsWeight},
    {&GXLoadBWeights::responseTime, kLoadBResponseTimeWeight},
};
// Component weights, "ResponseTime" last.
constexpr Factor kAgentFactors[] = {
    {&GXLoadBWeights::serverLoad, kLoadBServerLoadWeight},
    {&GXLoadBWeights::cached, kLoadBCachedWeight},
    {&GXLoadBWeights::avgTime, kLoadBAvgTimeWeight},
    {&GXLoadBWeights::hits, kLoadBHitsWeight},
    {&GXLoadBWeights::lastTime, kLoadBLastTimeWeight},
    {&GXLoadBWeights::agentResponseTime, kLoadBAgentResponseTimeWeight},
};

// The 64-bit sum keeps huge weights from passing as 100: 4294967295 + 101 would wrap to exactly
// 100 in 32 bits. N is taken from both arrays, so a result array of another length does not
// compile.
template <size_t N>
void ReadGroup(IGXContext* context, const Factor (&rows)[N], uint32_t (&out)[N], uint64_t* sum) {
  *sum = 0;
  for (size_t i = 0; i < N; ++i) {
    out[i] = Read(context, rows[i].row);
    *sum += out[i];
  }
}

template <size_t N>
void Store(GXLoadBWeights& w, const Factor (&rows)[N], const uint32_t (&values)[N]) {
  for (size_t i = 0; i < N; ++i) (w.*rows[i].value).store(values[i]);
}

// The defaults satisfy the rules themselves: 35 + 35 + 25 + 5 + 0 for the server and 40 + 40 + 10
// + 5 + 5 + 0 for the components both make 100.
template <size_t N>
void StoreDefaults(GXLoadBWeights& w, const Factor (&rows)[N]) {
  for (const Factor& f : rows) (w.*f.value).store(static_cast<uint32_t>(kLoadBSettings[f.row].defaultValue));
}

}  // namespace

// A weight group is accepted or replaced as a whole, never repaired value by value. The server
// group must be settled before the component group, whose rule depends on it.
void GXLoadBSettings::ReadFactors(IGXContext* context, GXLoadBLog& log) {
  // Set first, so the configured mask already holds for the rest of the initialisation.
  log.mask = Read(context, kLoadBLog);

  for (const Interval& row : kIntervals) {
    const GXSettingRow& setting = kLoadBSettings[row.row];
    uint32_t value = Read(context, row.row);
    // Zero is replaced before the comparison with the daemon interval, so both corrections can hit
    // one row: with a daemon interval of 20, a "DskOpMonitorInterval" of 0 becomes 5 and then 20,
    // with two warnings.
    if (value == 0) {
      value = static_cast<uint32_t>(setting.defaultValue);
      log.Write(row.zeroId, GX_SEV_WARNING, setting.name, value);
    }
    // For the daemon's own row this is still the old value, which its null label keeps out of the
    // comparison.
    const uint32_t daemon = daemonInterval.load();
    if (row.label && value < daemon) {
      value = daemon;
      log.Write(GXMSG_LOADB_BELOWDAEMON, GX_SEV_WARNING, row.label, setting.name, value);
    }
    (this->*row.value).store(value);
  }

  // Only the configured count is stored here; the count in use, maxHops, is a separate value. Zero
  // is kept, with a warning.
  agentMaxHop = Read(context, kLoadBAgentMaxHop);
  if (agentMaxHop == 0) log.Write(GXMSG_LOADB_ZEROHOPS, GX_SEV_WARNING);

  uint32_t server[5];
  uint64_t serverSum;
  ReadGroup(context, kServerFactors, server, &serverSum);
  // Index 4 is "Response-Time", which excludes the other server weights: 100 alone is accepted,
  // while 50 beside a "CPU-Usage" of 50 adds up but brings back the defaults.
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
  ReadGroup(context, kAgentFactors, agent, &agentSum);
  // Taken from the stored weights and not from the values read, since the server group may just
  // have fallen back to its defaults.
  const bool serverResponseInUse = weights.responseTime.load() != 0;
  // A component "ResponseTime" may share the 100 only with "ServerLoad", and only if the server
  // load is itself a response time. With 40 for "ServerLoad" and 60 for "ResponseTime", the group
  // stands when the server's "Response-Time" is in use and falls back to the defaults otherwise.
  if (agentSum != 100) {
    log.Write(GXMSG_LOADB_AGENTWEIGHTS, GX_SEV_WARNING, static_cast<long>(agentSum));
    StoreDefaults(weights, kAgentFactors);
  } else if (agent[5] && (agent[1] || agent[2] || agent[3] || agent[4] || (agent[0] && !serverResponseInUse))) {
    log.Write(GXMSG_LOADB_RESPONSETIME, GX_SEV_WARNING, GXLOADB_AGENT_FACTORS);
    StoreDefaults(weights, kAgentFactors);
  } else {
    Store(weights, kAgentFactors, agent);
  }
  // The in-use flags are derived from the weights, so they are renewed after both groups are
  // stored.
  UpdateInUse();
}

void GXLoadBSettings::ReadSwitches(IGXContext* context) {
  disable = Read(context, kLoadBDisable);
  roundRobin = Read(context, kLoadBRoundRobin);
  mcastAppStats = Read(context, kLoadBMcastAppStats);
  // Balancing is on only when both switches are 0.
  enabled = disable == 0 && roundRobin == 0;
}

namespace {

// A lambda without captures converts to the plain function pointer that GXLoadBParam holds, and so
// fits in a constexpr table.
#define GXLOADB_LIVE(member) [](GXLoadBSettings& s) -> std::atomic<uint32_t>* { return &s.member; }

// The settings that can be changed by id. "Log", "RoundRobin" and "ProcDirectory" have no entry,
// so a change to them waits for the next Initialize.
constexpr GXLoadBParam kParams[] = {
    {&kLoadBSettings[kLoadBCpuWeight], GXLOADB_LIVE(weights.cpu)},
    {&kLoadBSettings[kLoadBDiskWeight], GXLOADB_LIVE(weights.disk)},
    {&kLoadBSettings[kLoadBMemWeight], GXLOADB_LIVE(weights.mem)},
    {&kLoadBSettings[kLoadBExecReqsWeight], GXLOADB_LIVE(weights.execReqs)},
    {&kLoadBSettings[kLoadBResponseTimeWeight], GXLOADB_LIVE(weights.responseTime)},
    {&kLoadBSettings[kLoadBCachedWeight], GXLOADB_LIVE(weights.cached)},
    {&kLoadBSettings[kLoadBAvgTimeWeight], GXLOADB_LIVE(weights.avgTime)},
    {&kLoadBSettings[kLoadBLastTimeWeight], GXLOADB_LIVE(weights.lastTime)},
    {&kLoadBSettings[kLoadBHitsWeight], GXLOADB_LIVE(weights.hits)},
    {&kLoadBSettings[kLoadBServerLoadWeight], GXLOADB_LIVE(weights.serverLoad)},
    {&kLoadBSettings[kLoadBAgentResponseTimeWeight], GXLOADB_LIVE(weights.agentResponseTime)},
    {&kLoadBSettings[kLoadBDaemonInterval], GXLOADB_LIVE(daemonInterval)},
    {&kLoadBSettings[kLoadBAgentBroadcastInterval], GXLOADB_LIVE(agentBroadcastInterval)},
    {&kLoadBSettings[kLoadBServBroadcastInterval], GXLOADB_LIVE(servBroadcastInterval)},
    {&kLoadBSettings[kLoadBLoadUpdateInterval], GXLOADB_LIVE(loadUpdateInterval)},
    {&kLoadBSettings[kLoadBCpuInterval], GXLOADB_LIVE(cpuInterval)},
    {&kLoadBSettings[kLoadBDiskInterval], GXLOADB_LIVE(diskInterval)},
    {&kLoadBSettings[kLoadBMemInterval], GXLOADB_LIVE(memInterval)},
    {&kLoadBSettings[kLoadBExecInterval], GXLOADB_LIVE(execInterval)},
    {&kLoadBSettings[kLoadBAgentMaxHop], GXLOADB_LIVE(agentMaxHop)},
    {&kLoadBSettings[kLoadBMcastAppStats], GXLOADB_LIVE(mcastAppStats)},
    {&kLoadBSettings[kLoadBDisable], GXLOADB_LIVE(disable)},
};

#undef GXLOADB_LIVE

}  // namespace

std::span<const GXLoadBParam> GXLoadBParams() { return kParams; }

// Null means an unknown id, which the set and get commands answer with GXE_NOTAVAILABLE. The
// pointer refers to a static table and stays valid.
const GXLoadBParam* GXLoadBFindParam(uint16_t id) {
  for (const GXLoadBParam& p : kParams)
    if (p.row->adminId == id) return &p;
  return nullptr;
}

// Stores the value as given, then renews whatever is derived from it. Intervals and
// "McastAppStats" have nothing derived.
void GXLoadBApplyParam(GXLoadBSettings& settings, const GXLoadBParam& param, uint32_t value) {
  param.live(settings)->store(value);
  switch (param.row->adminId) {
    // agentMaxHop holds the configured number, maxHops the one in use; both must change together.
    case 180: settings.maxHops = value; break;
    case 200: settings.enabled = value == 0; break;
    default:
      // Ids below 100 are the weights (10 to 95); 100 is already the daemon interval.
      if (param.row->adminId < 100) settings.UpdateInUse();
      break;
  }
}
