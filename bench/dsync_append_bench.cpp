// Appends from one member, each acknowledged once the Primary holds it and
// its hot backup has confirmed it. Synchroniser side: three gxengine
// processes on loopback, two sync servers (the Primary and its one hot
// backup, MaxBackups 1) and a client; DSyncTokenLoop (dsync_token_loop.cpp,
// kind=append) on the client appends its iteration's number to the text of
// /n under Lock, with no HTTP in the path (Lock, GetData, SetData, Unlock;
// the text's last 1,024 bytes kept). The write token stays with the client,
// so each append is one NODE_FLUSH, the Primary's NODE_BUNDLE to the backup
// and its confirmation, and the flush's answer. Beside it, in the same
// run: a three-member etcd cluster on loopback (etcd_cluster.h), one client
// putting the same texts one after the other through the leader's JSON
// gateway on one kept-alive connection (each put is committed by a quorum
// before it is answered). Alternated rounds; min / median / max.
//   dsync_append_bench [seconds per round, default 5] [rounds, default 3]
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

struct Rate {
  double perSecond = 0, p50Us = 0, p99Us = 0;
};

Rate Of(std::vector<long long> took, double seconds) {
  Rate r;
  r.perSecond = static_cast<double>(took.size()) / seconds;
  std::sort(took.begin(), took.end());
  r.p50Us = PercentileUs(took, 0.5);
  r.p99Us = PercentileUs(took, 0.99);
  return r;
}

Rate RunSync(int seconds) {
  auto engines = StartWithBackup(3, 2, "MaxBackups = 1\n");
  const uint16_t client = engines->Spec(2).httpPort;
  if (Get(client, "/DSyncTokenLoop?op=start&path=/n&kind=append&seconds=" + std::to_string(seconds)) != "started\n")
    Fail("the loop did not start:\n" + engines->Dump());
  const Samples samples = Parse(Get(client, "/DSyncTokenLoop?op=collect", seconds + 120));
  if (samples.empty()) Fail("no append was made");
  std::vector<long long> took;
  for (const Sample& s : samples) took.push_back(s.took);
  const double span = static_cast<double>(samples.back().end - (samples.front().end - samples.front().took)) / 1e9;
  // The text holds the last appends, as the Primary and its backup have it.
  const std::string last = std::to_string(samples.size() - 1) + ".";
  for (size_t n : {0, 1})
    if (Get(engines->Spec(n).httpPort, "/DSyncOps?op=get&path=/n&name=v").find(last + "\n") == std::string::npos)
      Fail("engine " + std::to_string(n) + " lacks the last append:\n" + engines->Dump());
  return Of(took, span);
}

std::string Base64(const std::string& in) {
  static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) |
                       static_cast<unsigned char>(in[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += table[(v >> s) & 63];
  }
  if (i < in.size()) {
    unsigned v = static_cast<unsigned char>(in[i]) << 16;
    if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += i + 1 < in.size() ? table[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

Rate RunEtcd(int seconds) {
  EtcdCluster etcd;
  TestHttpClient client(etcd.clientPorts[static_cast<size_t>(etcd.leader)]);
  std::string text;
  std::vector<long long> took;
  const auto began = Clock::now();
  const auto end = began + std::chrono::seconds(seconds);
  for (long i = 0; Clock::now() < end; ++i) {
    text += std::to_string(i) + ".";
    if (text.size() > 1024) text.erase(0, text.size() - 1024);
    const auto start = Clock::now();
    const std::string body = "{\"key\":\"YmVuY2g=\",\"value\":\"" + Base64(text) + "\"}";
    client.Send(HttpRequestText("POST", "/v3/kv/put", "Content-Type: application/json\r\n", body));
    const HttpResponse r = client.Read(false, std::chrono::seconds(10));
    if (r.status != 200 || r.body.find("\"header\"") == std::string::npos) Fail("a put failed: " + r.body);
    took.push_back(NanosOf(Clock::now()) - NanosOf(start));
  }
  return Of(took, std::chrono::duration<double>(Clock::now() - began).count());
}

void Print(const char* who, const std::vector<Rate>& rates) {
  std::vector<double> v;
  for (const Rate& r : rates) v.push_back(r.perSecond);
  std::sort(v.begin(), v.end());
  std::printf("%s: appends/s min %.0f / median %.0f / max %.0f\n", who, v.front(), v[v.size() / 2], v.back());
}

}  // namespace

int main(int argc, char** argv) {
  BenchName() = "dsync_append_bench";
  const int seconds = std::clamp(argc > 1 ? std::atoi(argv[1]) : 5, 1, 60);
  const int rounds = std::clamp(argc > 2 ? std::atoi(argv[2]) : 3, 1, 21);
  setenv("GX_MSGDB_DIR", GX_MSGDB_DIR_VALUE, 1);
  if (access(kEtcd, X_OK) != 0) Fail("etcd-server is not installed (scripts/deps)");
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  std::vector<Rate> sync, etcd;
  for (int r = 0; r < rounds; ++r) {
    sync.push_back(RunSync(seconds));
    etcd.push_back(RunEtcd(seconds));
    std::printf("round %d: synchroniser %.0f appends/s (p50 %.0f us, p99 %.0f us), etcd %.0f puts/s (p50 %.0f us, "
                "p99 %.0f us)\n",
                r + 1, sync.back().perSecond, sync.back().p50Us, sync.back().p99Us, etcd.back().perSecond,
                etcd.back().p50Us, etcd.back().p99Us);
    std::fflush(stdout);
  }
  Print("synchroniser", sync);
  Print("etcd", etcd);
  std::vector<double> s, e;
  for (const Rate& r : sync) s.push_back(r.perSecond);
  for (const Rate& r : etcd) e.push_back(r.perSecond);
  std::sort(s.begin(), s.end());
  std::sort(e.begin(), e.end());
  const double ms = s[s.size() / 2], me = e[e.size() / 2];
  std::printf("median ratio (synchroniser / etcd): %.2f (target: at least 0.5)\n", me > 0 ? ms / me : 0.0);
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  return 0;
}
