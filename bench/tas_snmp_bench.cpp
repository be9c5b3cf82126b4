// tas_snmp_bench: snmpbulkwalk of the engine table (E.3.21) through an
// snmpd of the bench's own and the SNMP subagent of the tas program over the
// demo's engines (gxengine as txs and tcs, three of them): varbinds per
// second and the time per varbind (each walk's time over its varbinds; p50
// and p99 over the walks). Beside it in the same run, the same counters of
// the same engines read by GETSTATS through the administration protocol
// (one call per module with all of its numbers the engines answer, every
// engine at once): values per second. An SNMP varbind is one request to one engine; a
// GETSTATS value is one of many numbers in one request.
//   tas_snmp_bench [seconds per run]   (TAS_SNMP_BENCH_SHOW=1: one walk's output first)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "snmp_agents.h"
#include "tas_stats_peers.h"

namespace {

using stats::Clock;

const std::string kEngineTable = ".1.3.6.1.4.1.32473.3.21";

struct Walks {
  double varbindsPerSecond = 0;
  std::vector<double> perVarbindMs;  // one per walk
  long varbinds = 0;
  int walks = 0;
  std::string failure;
  double Percentile(double p) const {
    stats::Figures f;
    f.latencies = perVarbindMs;
    return f.Percentile(p);
  }
};

// Walks of `subtree` for `seconds`; the fixed cost of one walk (the tool's
// start, its last request) is measured by walks of a subtree that holds
// nothing of the subagent's and taken off when `fixedMs` is given.
Walks RunWalks(const smuxtest::SnmpAgents& agents, double seconds, const std::string& subtree = kEngineTable,
               double fixedMs = 0) {
  Walks w;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  double busy = 0;
  while (Clock::now() < end) {
    std::string out;
    const auto start = Clock::now();
    const int status = agents.Run("snmpbulkwalk -v2c -c public -Cr25", subtree, out);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    long n = 0;
    for (size_t at = out.find(" = "); at != std::string::npos; at = out.find(" = ", at + 3)) ++n;
    if (status != 0 || out.find("rror") != std::string::npos) {
      w.failure = out.substr(0, 400);
      break;
    }
    ++w.walks;
    w.perVarbindMs.push_back(n ? std::max(0.0, ms - fixedMs) / static_cast<double>(n) : ms);
    w.varbinds += n;
    busy += std::max(0.0, ms - fixedMs);
  }
  w.varbindsPerSecond = busy > 0 ? static_cast<double>(w.varbinds) * 1000.0 / busy : 0;
  return w;
}

// One GETBULK of 18 varbinds after `from`, repeated for `seconds`: the
// median time of one call (the tool's start included).
double BulkGetMs(const smuxtest::SnmpAgents& agents, const std::string& from, double seconds) {
  std::vector<double> ms;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    std::string out;
    const auto start = Clock::now();
    if (agents.Run("snmpbulkget -v2c -c public -Cn0 -Cr18", from, out) != 0) return -1;
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  stats::Figures f;
  f.latencies = ms;
  return f.Percentile(0.5);
}

// The engine table's counters by module, as GETSTATS asks for them.
struct ModuleIds {
  uint16_t module;
  std::vector<uint16_t> ids;
};
const ModuleIds kCounters[] = {
    {11, {10, 20, 30, 40, 50, 60, 70, 80, 110, 120}},
    {14, {10, 20, 30, 40, 50, 60, 70, 80}},
    {2, {10, 20}},
    {5, {10, 20, 30}},
    {22, {10, 20, 30, 40, 50}},
    {27, {10, 20, 30, 40}},
    {41, {10, 20, 30, 40}},
    {49, {10, 20, 30, 40}},
};

// The counters every engine answers (a GETSTATS that names one an engine
// lacks fails whole), by module, found by asking for each alone.
std::vector<ModuleIds> Answered(const stats::EngineServer& server) {
  std::vector<ModuleIds> answered;
  gx::tas::client::TasClient client;
  if (client.Connect(stats::kLoopback, server.port) != GX_OK || client.Login("admin", "bench secret") != GX_OK)
    return answered;
  for (const ModuleIds& m : kCounters) {
    ModuleIds kept{m.module, {}};
    for (uint16_t id : m.ids) {
      gx::tas::client::Reply reply;
      if (client.Call(140, gx::tas::client::StatisticsPayload(m.module, server.Every(), {id}), &reply) == GX_OK &&
          reply.status == 0)
        kept.ids.push_back(id);
    }
    if (!kept.ids.empty()) answered.push_back(kept);
  }
  return answered;
}

// GETSTATS sweeps over those counters, one call per module for every
// engine, one client logged in once; values: numbers received.
stats::Figures RunGetStats(const stats::EngineServer& server, const std::vector<ModuleIds>& counters, double seconds,
                           long* values) {
  std::vector<std::vector<uint8_t>> payloads;
  long perSweep = 0;
  for (const ModuleIds& m : counters) {
    payloads.push_back(gx::tas::client::StatisticsPayload(m.module, server.Every(), m.ids));
    perSweep += static_cast<long>(m.ids.size()) * 3;
  }
  auto sweeps = std::make_shared<std::atomic<long>>(0);
  stats::Figures f = stats::Run(1, seconds, [&]() -> std::function<bool()> {
    auto client = std::make_shared<gx::tas::client::TasClient>();
    if (client->Connect(stats::kLoopback, server.port) != GX_OK || client->Login("admin", "bench secret") != GX_OK)
      return {};
    return [client, &payloads, sweeps] {
      for (const std::vector<uint8_t>& payload : payloads) {
        gx::tas::client::Reply reply;
        if (client->Call(140, payload, &reply) != GX_OK || reply.status != 0) return false;
      }
      ++*sweeps;
      return true;
    };
  });
  *values = sweeps->load() * perSweep;
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  setenv("PATH", (std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin") + ":/usr/sbin:/sbin").c_str(), 1);
  smuxtest::SnmpAgents agents("smuxpeer .0.0\n");
  std::string error;
  if (!agents.Start(error)) {
    std::fprintf(stderr, "tas_snmp_bench: %s\n", error.c_str());
    return 1;
  }
  int rc = 0;
  {
    stats::EngineServer server("SmuxPort = " + std::to_string(agents.smux_port) + "\nSnmpConnectInterval = 1\n");
    if (!server.Ready()) {
      std::fprintf(stderr, "tas_snmp_bench: the engines did not come up (%s)\n", server.dir.c_str());
      return 1;
    }
    // Registered when the third engine's row answers.
    const std::string third = kEngineTable + ".1.4." + std::to_string(server.ports[0]) + "." +
                              std::to_string(server.ports[2]);
    bool registered = false;
    for (int i = 0; i < 100 && !registered; ++i) {
      std::string out;
      registered = agents.Run("snmpget -v2c -c public", third, out) == 0 && out.find("INTEGER: 2") != std::string::npos;
      if (!registered) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    if (!registered) {
      std::fprintf(stderr, "tas_snmp_bench: the subagent did not register the engines\n");
      return 1;
    }
    if (getenv("TAS_SNMP_BENCH_SHOW")) {  // one walk's output first
      std::string out;
      agents.Run("snmpbulkwalk -v2c -c public -Cr25", kEngineTable, out);
      std::printf("%s", out.c_str());
    }
    RunWalks(agents, 1.0);  // warm-up
    const Walks walks = RunWalks(agents, seconds);
    // A walk of snmpd's own empty subtree: one request, no varbind of ours.
    const Walks empty = RunWalks(agents, seconds / 2, ".1.3.6.1.4.1.32473.3.99");
    const double fixedMs = empty.Percentile(0.5);
    const Walks net = RunWalks(agents, seconds, kEngineTable, fixedMs);
    // Where a varbind's time goes: 18 of the row's own columns (no engine
    // request: snmpd, SMUX and the subagent) against 18 counters (one engine
    // request each), in GETBULKs of the same size.
    const double local = BulkGetMs(agents, kEngineTable + ".1.1", seconds / 2);
    const double engine = BulkGetMs(agents, kEngineTable + ".1.13", seconds / 2);
    const std::vector<ModuleIds> counters = Answered(server);
    size_t ids = 0;
    for (const ModuleIds& m : counters) ids += m.ids.size();
    long values = 0;
    const stats::Figures getstats = RunGetStats(server, counters, seconds, &values);
    const double valuesPerSecond = static_cast<double>(values) / seconds;
    if (!walks.failure.empty() || getstats.failed) {
      std::fprintf(stderr, "tas_snmp_bench: a run failed: %s\n", walks.failure.c_str());
      rc = 1;
    }
    std::printf("engine table of 3 engines, %d walks of %ld varbinds each\n", walks.walks,
                walks.walks ? walks.varbinds / walks.walks : 0);
    std::printf("%-34s %14s %12s %12s\n", "", "values/s", "p50 ms", "p99 ms");
    std::printf("%-34s %14.0f %12.3f %12.3f   (per varbind)\n", "snmpbulkwalk through snmpd", walks.varbindsPerSecond,
                walks.Percentile(0.5), walks.Percentile(0.99));
    std::printf("%-34s %14.0f %12.3f %12.3f   (per varbind, less %.2f ms a walk)\n", "  the same, tool start taken off",
                net.varbindsPerSecond, net.Percentile(0.5), net.Percentile(0.99), fixedMs);
    std::printf("%-34s %14.0f %12.3f %12.3f   (per sweep: %zu calls, %zu counters x 3 engines)\n",
                "GETSTATS through tas", valuesPerSecond, getstats.Percentile(0.5), getstats.Percentile(0.99),
                counters.size(), ids);
    std::printf("GETBULK of 18 varbinds, p50: %.2f ms of the row's own columns, %.2f ms of counters: "
                "%.3f ms more a varbind for its engine request\n",
                local, engine, (engine - local) / 18.0);
    std::printf("ratio SNMP / GETSTATS values per second: %.3f (%.3f without the tool's start; target >= 0.2); "
                "p99 per varbind %.3f ms (target <= 100)\n",
                valuesPerSecond > 0 ? walks.varbindsPerSecond / valuesPerSecond : 0.0,
                valuesPerSecond > 0 ? net.varbindsPerSecond / valuesPerSecond : 0.0, walks.Percentile(0.99));
  }
  return rc;
}
