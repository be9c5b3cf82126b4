// The time a cluster takes to write again after its Primary was killed.
// Synchroniser side: four gxengine processes on loopback, three sync
// servers (the Primary, its one hot backup, a secondary; MaxBackups 1) and
// a client; the node /n is written through the client once, the Primary is
// killed (SIGKILL), and the client writes /n again and again (DSyncOps over
// HTTP; the Primary took the write token back before, so the write needs a
// Primary, and one made during the fail-over waits for it) until one
// succeeds: the time from the kill to that write's answer. Beside it, in
// the same run: a three-member etcd cluster on loopback (the Debian package
// etcd-server, election timeout 1000 ms, data in a temporary directory),
// its leader killed, and a put through a survivor's JSON gateway
// (/v3/kv/put) tried until one succeeds. A fresh cluster each run; medians.
//   dsync_failover_bench [runs, default 5] [FailOverDelaySeconds, default 1]
//                        [runs with the default delay of 10 s, default 1]
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsync_engines.h"
#include "etcd_cluster.h"

using namespace dsync_bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kBound = std::chrono::seconds(120);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool Written(uint16_t port) {
  return Get(port, "/DSyncOps?op=set&path=/n&name=k&value=after", 150).find("result=0x00000000") !=
         std::string::npos;
}

double RunSync(uint32_t delaySeconds) {
  auto engines =
      StartWithBackup(4, 3, "MaxBackups = 1\nFailOverDelaySeconds = " + std::to_string(delaySeconds) + "\n");
  const uint16_t client = engines->Spec(3).httpPort;
  if (!Written(client)) Fail("the client's first write failed:\n" + engines->Dump());
  // The Primary reads /n: the client's write token comes back, so that its
  // next write needs a Primary.
  if (Get(engines->Spec(0).httpPort, "/DSyncOps?op=get&path=/n&name=k").find("value=after") == std::string::npos)
    Fail("the Primary's read failed:\n" + engines->Dump());
  const auto killed = Clock::now();
  engines->Kill(0);
  while (!Written(client)) {
    if (Clock::now() - killed > kBound) Fail("no write after the fail-over:\n" + engines->Dump());
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double ms = Ms(Clock::now() - killed);
  for (size_t n = 1; n < 4; ++n) engines->Kill(n);
  return ms;
}

// A put held by a member that forwards it to a leader that is gone is
// given up after 250 ms and sent again, as a client with a short deadline
// would.
bool Put(uint16_t port) {
  // key "bench", value "after", base64.
  const HttpResponse r =
      Post(port, "/v3/kv/put", "{\"key\":\"YmVuY2g=\",\"value\":\"YWZ0ZXI=\"}", std::chrono::milliseconds(250));
  return r.status == 200 && r.body.find("\"header\"") != std::string::npos && r.body.find("\"error\"") == std::string::npos;
}

double RunEtcd() {
  EtcdCluster etcd;
  const uint16_t survivor = etcd.clientPorts[static_cast<size_t>(etcd.leader + 1) % 3];
  if (!Put(survivor)) Fail("the first put failed");
  const auto killed = Clock::now();
  etcd.members[static_cast<size_t>(etcd.leader)]->Signal(SIGKILL);
  while (!Put(survivor)) {
    if (Clock::now() - killed > kBound) Fail("no put after the leader was killed");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Ms(Clock::now() - killed);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::string List(const std::vector<double>& v) {
  std::string text;
  for (double ms : v) text += (text.empty() ? "" : ", ") + std::to_string(static_cast<long>(ms));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  BenchName() = "dsync_failover_bench";
  const int runs = std::clamp(argc > 1 ? std::atoi(argv[1]) : 5, 1, 21);
  const uint32_t delay = static_cast<uint32_t>(std::clamp(argc > 2 ? std::atoi(argv[2]) : 1, 0, 300));
  const int defaultRuns = std::clamp(argc > 3 ? std::atoi(argv[3]) : 1, 0, 5);
  setenv("GX_MSGDB_DIR", GX_MSGDB_DIR_VALUE, 1);
  if (access(kEtcd, X_OK) != 0) Fail("etcd-server is not installed (scripts/deps)");
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  std::vector<double> sync, etcd;
  for (int r = 0; r < runs; ++r) {
    sync.push_back(RunSync(delay));
    etcd.push_back(RunEtcd());
    std::printf("run %d: synchroniser %.0f ms (FailOverDelaySeconds %u), etcd %.0f ms\n", r + 1, sync.back(), delay,
                etcd.back());
    std::fflush(stdout);
  }
  const double s = Median(sync), e = Median(etcd);
  std::printf("from the Primary's kill to the client's first write: median %.0f ms (FailOverDelaySeconds %u; runs: %s)\n",
              s, delay, List(sync).c_str());
  std::printf("from the etcd leader's kill to a survivor's first put: median %.0f ms (election timeout 1000 ms; runs: "
              "%s)\n",
              e, List(etcd).c_str());
  std::printf("median ratio (synchroniser / etcd): %.2fx (target <= 2x)\n", e > 0 ? s / e : 0.0);
  std::vector<double> slow;
  for (int r = 0; r < defaultRuns; ++r) slow.push_back(RunSync(10));
  if (!slow.empty())
    std::printf("with the default FailOverDelaySeconds 10: median %.0f ms (runs: %s)\n", Median(slow), List(slow).c_str());
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  return 0;
}
