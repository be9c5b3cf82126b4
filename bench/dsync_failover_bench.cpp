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
#include <filesystem>
#include <string>
#include <vector>

#include "dsync_engines.h"

using namespace dsync_bench;
using Clock = std::chrono::steady_clock;

namespace {

constexpr char kEtcd[] = "/usr/bin/etcd";
constexpr auto kBound = std::chrono::seconds(120);

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool Written(uint16_t port) {
  return Get(port, "/DSyncOps?op=set&path=/n&name=k&value=after", 150).find("result=0x00000000") !=
         std::string::npos;
}

double RunSync(uint32_t delaySeconds) {
  auto engines = StartEngines(4, 3, "MaxBackups = 1\nFailOverDelaySeconds = " + std::to_string(delaySeconds) + "\n");
  const auto ready = Clock::now() + std::chrono::seconds(30);
  while (Get(engines->Spec(1).httpPort, "/DSyncOps?op=status").find("mode 6 ") == std::string::npos) {
    if (Clock::now() > ready) Fail("the second engine is no backup:\n" + engines->Dump());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (Get(engines->Spec(0).httpPort, "/DSyncOps?op=create&path=/&name=n").find("result=0x00000000") ==
      std::string::npos)
    Fail("the node was not made:\n" + engines->Dump());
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

// etcd's JSON gateway: a POST and its answer (status 0 when none came).
HttpResponse Post(uint16_t port, const std::string& target, const std::string& body,
                  Clock::duration within = std::chrono::seconds(5)) {
  TestHttpClient client(port);
  client.Send(HttpRequestText("POST", target, "Content-Type: application/json\r\n", body));
  return client.Read(false, within);
}

std::string Field(const std::string& json, const std::string& name) {
  const std::string key = "\"" + name + "\":\"";
  const size_t at = json.find(key);
  if (at == std::string::npos) return "";
  const size_t end = json.find('"', at + key.size());
  return end == std::string::npos ? "" : json.substr(at + key.size(), end - at - key.size());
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
  char pattern[] = "/tmp/gx-etcd-bench-XXXXXX";
  const std::string dir = mkdtemp(pattern);
  uint16_t clientPorts[3], peerPorts[3];
  std::string initial;
  for (int i = 0; i < 3; ++i) {
    clientPorts[i] = FreePort();
    peerPorts[i] = FreePort();
    initial += (i ? "," : "") + std::string("e") + std::to_string(i) + "=http://127.0.0.1:" + std::to_string(peerPorts[i]);
  }
  std::vector<std::unique_ptr<EngineProcess>> members;
  for (int i = 0; i < 3; ++i) {
    const std::string own = dir + "/e" + std::to_string(i);
    std::filesystem::create_directories(own);
    const std::string client = "http://127.0.0.1:" + std::to_string(clientPorts[i]);
    const std::string peer = "http://127.0.0.1:" + std::to_string(peerPorts[i]);
    members.push_back(std::make_unique<EngineProcess>());
    members.back()->Start(own, {}, kEtcd,
                          {"--name", "e" + std::to_string(i), "--data-dir", own + "/data", "--listen-client-urls", client,
                           "--advertise-client-urls", client, "--listen-peer-urls", peer,
                           "--initial-advertise-peer-urls", peer, "--initial-cluster", initial,
                           "--initial-cluster-state", "new", "--initial-cluster-token", "gx-bench",
                           "--heartbeat-interval", "100", "--election-timeout", "1000", "--log-level", "error"});
  }
  // The leader, once every member answers its status.
  int leader = -1;
  const auto ready = Clock::now() + std::chrono::seconds(60);
  while (leader < 0) {
    if (Clock::now() > ready) Fail("the etcd cluster did not come up");
    std::string leaderId;
    std::vector<std::string> ids(3);
    bool all = true;
    for (int i = 0; i < 3; ++i) {
      const HttpResponse r = Post(clientPorts[i], "/v3/maintenance/status", "{}");
      ids[static_cast<size_t>(i)] = Field(r.body, "member_id");
      if (r.status != 200 || ids[static_cast<size_t>(i)].empty()) all = false;
      if (leaderId.empty()) leaderId = Field(r.body, "leader");
    }
    for (int i = 0; all && i < 3; ++i)
      if (ids[static_cast<size_t>(i)] == leaderId && leaderId != "0") leader = i;
    if (leader < 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const uint16_t survivor = clientPorts[(leader + 1) % 3];
  if (!Put(survivor)) Fail("the first put failed");
  const auto killed = Clock::now();
  members[static_cast<size_t>(leader)]->Signal(SIGKILL);
  while (!Put(survivor)) {
    if (Clock::now() - killed > kBound) Fail("no put after the leader was killed");
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const double ms = Ms(Clock::now() - killed);
  members.clear();
  std::error_code error;
  std::filesystem::remove_all(dir, error);
  return ms;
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
