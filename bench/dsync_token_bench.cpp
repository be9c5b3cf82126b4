// The write token of one node going back and forth between two engines:
// three gxengine processes on loopback, one cluster, the Primary (its one
// sync server) and two clients. DSyncTokenLoop (dsync_token_loop.cpp) on
// each client runs its own loop on its own thread, with no HTTP in the path:
// Lock, SetData of one value, Unlock, on /n. Each Lock that finds the token
// away asks the Primary for it, which takes it back from the other client.
// Beside it, in the same run: two libpq clients alternating
// pg_advisory_lock, an UPDATE of a one-row unlogged table and
// pg_advisory_unlock against a PostgreSQL 15 of the tests' fixture.
//
// Both sides time each iteration, from the lock call to the unlock's
// return, so an iteration holds the wait for the other side's turn. A
// synchroniser client whose Lock finds the token still here (the other
// client had not asked yet) writes without a message: only the iterations
// whose Lock fetched the token are hand-offs, and their count is printed
// beside the Primary's count of GET_WRTOKEN. Only the time both loops ran
// counts. Printed per side: hand-offs per second, p50 and p99, the CPU per
// hand-off (the engines', and the PostgreSQL backends'), and for the
// synchroniser the messages per hand-off from the receive-queue monitors
// and the receive worker's share of the CPU. Alternated rounds, medians.
//   dsync_token_bench [seconds per round, default 3] [rounds, default 3]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "dsync_engines.h"
#include "pg_server.h"

using namespace dsync_bench;

namespace {

constexpr int kClients = 2;
// The subtypes a hand-off can take: GET_WRTOKEN, RECLAIM_WRTOKEN,
// WRTOKEN_RLNQSHD, RECLAIM_RDTOKEN, RDTOKEN_RLNQSHD, NODE_FLUSH.
const std::vector<int> kSubtypes = {8, 9, 10, 11, 12, 27};

struct Figure {
  double rate = 0, p50Us = 0, p99Us = 0;
  long handOffs = 0;
  double cpuUsPerHandOff = 0;  // the engines' (or the backends') together
  double workerShare = 0;      // the Primary's receive worker: its part of the Primary's CPU
  double workerCore = 0;       // ... and of one core's time
  std::map<int, double> perHandOff;
};

// A Lock that finds the token here returns in a few microseconds; one that
// fetches it waits for at least two exchanges with the Primary. The loops'
// count of fetches is printed beside the Primary's count of GET_WRTOKEN.
constexpr long long kFetchNs = 20000;

// The iterations of every client that `counts`, in the time all clients
// ran: per second, p50, p99.
template <class Counts>
void Summarise(const std::vector<Samples>& all, Counts counts, Figure* f) {
  long long from = 0, to = 0;
  bool first = true;
  for (const Samples& samples : all) {
    if (samples.empty()) return;
    const long long began = samples.front().end - samples.front().took, ended = samples.back().end;
    from = first ? began : std::max(from, began);
    to = first ? ended : std::min(to, ended);
    first = false;
  }
  std::vector<long long> took;
  for (const Samples& samples : all)
    for (const Sample& s : samples)
      if (s.end - s.took >= from && s.end <= to && counts(s)) took.push_back(s.took);
  if (took.empty() || to <= from) return;
  std::sort(took.begin(), took.end());
  f->handOffs = static_cast<long>(took.size());
  f->rate = static_cast<double>(took.size()) / (static_cast<double>(to - from) / 1e9);
  f->p50Us = static_cast<double>(took[took.size() / 2]) / 1000.0;
  f->p99Us = static_cast<double>(took[took.size() * 99 / 100]) / 1000.0;
}

Figure RunTokens(EngineSet& engines, int seconds) {
  std::map<int, long> before[3];
  Cpu cpuBefore[3];
  for (size_t n = 0; n < 3; ++n) {
    before[n] = Received(engines, n);
    cpuBefore[n] = CpuOf(engines.Process(n).Pid(), "gx-dsync-recv");
  }
  const auto wallBefore = std::chrono::steady_clock::now();
  for (size_t n = 1; n <= kClients; ++n)
    if (Get(engines.Spec(n).httpPort, "/DSyncTokenLoop?op=start&path=/n&seconds=" + std::to_string(seconds)) !=
        "started\n")
      Fail("the loop did not start on engine " + std::to_string(n));
  std::vector<Samples> all;
  for (size_t n = 1; n <= kClients; ++n) all.push_back(Parse(Get(engines.Spec(n).httpPort, "/DSyncTokenLoop?op=collect")));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  Figure f;
  Summarise(all, [](const Sample& s) { return s.lock >= kFetchNs; }, &f);
  long iterations = 0, fetches = 0;
  for (const Samples& samples : all) {
    iterations += static_cast<long>(samples.size());
    for (const Sample& s : samples) fetches += s.lock >= kFetchNs;
  }
  double cpu = 0;
  Cpu primary;
  std::map<int, long> delta;
  for (size_t n = 0; n < 3; ++n) {
    const Cpu now = CpuOf(engines.Process(n).Pid(), "gx-dsync-recv");
    cpu += now.process - cpuBefore[n].process;
    if (n == 0) primary = {now.process - cpuBefore[0].process, now.thread - cpuBefore[0].thread};
    for (const auto& [subtype, count] : Received(engines, n)) delta[subtype] += count - before[n][subtype];
  }
  // Per hand-off over the whole round (every iteration, warm-up and tail
  // included): the GET_WRTOKEN count is the number of hand-offs.
  const double handOffs = std::max<double>(1, static_cast<double>(delta[8]));
  for (int subtype : kSubtypes) f.perHandOff[subtype] = static_cast<double>(delta[subtype]) / handOffs;
  f.perHandOff[0] = static_cast<double>(iterations) / handOffs;  // iterations per hand-off
  f.perHandOff[1] = static_cast<double>(fetches) / handOffs;     // the loops' fetches per GET_WRTOKEN
  f.cpuUsPerHandOff = cpu * 1e6 / handOffs;
  f.workerShare = primary.process > 0 ? primary.thread / primary.process : 0;
  f.workerCore = primary.thread / wall;
  return f;
}

Figure RunAdvisory(int seconds) {
  PGconn* conns[kClients];
  Cpu cpuBefore[kClients];
  for (int i = 0; i < kClients; ++i) {
    conns[i] = PgConnect();
    PgExec(conns[i], "SELECT 1");
    cpuBefore[i] = CpuOf(BackendPid(conns[i]));
  }
  std::vector<Samples> all(kClients);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      auto& samples = all[static_cast<size_t>(i)];
      samples.reserve(1 << 16);
      for (long v = 0; std::chrono::steady_clock::now() < end; ++v) {
        const auto began = std::chrono::steady_clock::now();
        PgExec(conns[i], "SELECT pg_advisory_lock(1)");
        const auto locked = std::chrono::steady_clock::now();
        PgExec(conns[i], ("UPDATE token SET v = " + std::to_string(v) + " WHERE id = 1").c_str());
        PgExec(conns[i], "SELECT pg_advisory_unlock(1)");
        const auto ended = std::chrono::steady_clock::now();
        const auto ns = [](auto t) {
          return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
        };
        samples.push_back({ns(ended), ns(ended) - ns(began), ns(locked) - ns(began)});
      }
    });
  for (std::thread& t : threads) t.join();
  // Every iteration counts here: a lock that found no waiter still costs
  // its three round trips, so this side's p50 is if anything lower than
  // its hand-offs' alone.
  Figure f;
  Summarise(all, [](const Sample&) { return true; }, &f);
  long iterations = 0;
  double cpu = 0;
  for (int i = 0; i < kClients; ++i) {
    iterations += static_cast<long>(all[static_cast<size_t>(i)].size());
    cpu += CpuOf(BackendPid(conns[i])).process - cpuBefore[i].process;
    PQfinish(conns[i]);
  }
  f.cpuUsPerHandOff = cpu * 1e6 / std::max<double>(1, static_cast<double>(iterations));
  return f;
}

Figure Median(std::vector<Figure> v) {
  std::sort(v.begin(), v.end(), [](const Figure& a, const Figure& b) { return a.p50Us < b.p50Us; });
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = std::clamp(argc > 1 ? std::atoi(argv[1]) : 3, 1, 60);
  const int rounds = std::clamp(argc > 2 ? std::atoi(argv[2]) : 3, 1, 21);
  setenv("GX_MSGDB_DIR", GX_MSGDB_DIR_VALUE, 1);
  odbctest::PgServer server;
  server.SetUp();
  if (!server.Running()) Fail("the PostgreSQL server did not start");
  BenchName() = "dsync_token_bench";
  PgInfo() = "host=127.0.0.1 port=" + std::to_string(server.Port()) + " dbname=postgres user=gxtest";
  {
    PGconn* c = PgConnect();
    PgExec(c, "CREATE UNLOGGED TABLE token (id int PRIMARY KEY, v bigint NOT NULL)");
    PgExec(c, "INSERT INTO token VALUES (1, 0)");
    PQfinish(c);
  }
  std::unique_ptr<EngineSet> engines = StartEngines(1 + kClients, 1);
  if (Get(engines->Spec(0).httpPort, "/DSyncOps?op=create&path=/&name=n").find("result=0x00000000") ==
      std::string::npos)
    Fail("the node was not made:\n" + engines->Dump());
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  RunTokens(*engines, 1);  // warm: connections, the clients' copies
  RunAdvisory(1);
  std::vector<Figure> tokens, advisory;
  for (int r = 0; r < rounds; ++r) {
    tokens.push_back(RunTokens(*engines, seconds));
    advisory.push_back(RunAdvisory(seconds));
    std::printf("round %d: token %.0f/s p50 %.0f us p99 %.0f us (iterations a hand-off %.2f); advisory lock %.0f/s "
                "p50 %.0f us p99 %.0f us\n",
                r + 1, tokens.back().rate, tokens.back().p50Us, tokens.back().p99Us, tokens.back().perHandOff.at(0),
                advisory.back().rate, advisory.back().p50Us, advisory.back().p99Us);
    std::fflush(stdout);
  }
  const Figure t = Median(tokens), a = Median(advisory);
  std::printf("write token between two engines: %.0f hand-offs/s, p50 %.0f us, p99 %.0f us, %.0f us CPU a hand-off "
              "(three engines)\n",
              t.rate, t.p50Us, t.p99Us, t.cpuUsPerHandOff);
  std::printf("  a hand-off:");
  for (int subtype : kSubtypes) std::printf(" %d=%.2f", subtype, t.perHandOff.at(subtype));
  std::printf(" (monitor counts, the reply to GET_WRTOKEN comes beside them); iterations %.2f, fetches the loops "
              "saw %.2f\n",
              t.perHandOff.at(0), t.perHandOff.at(1));
  std::printf("  the Primary's receive worker: %.0f%% of the Primary's CPU, %.0f%% of a core\n", 100 * t.workerShare,
              100 * t.workerCore);
  std::printf("advisory lock between two libpq clients: %.0f hand-offs/s, p50 %.0f us, p99 %.0f us, %.0f us CPU a "
              "hand-off (two backends)\n",
              a.rate, a.p50Us, a.p99Us, a.cpuUsPerHandOff);
  std::printf("p50 ratio (token / advisory lock): %.2fx (target <= 2x); rate ratio %.2fx\n",
              a.p50Us > 0 ? t.p50Us / a.p50Us : 0.0, a.rate > 0 ? t.rate / a.rate : 0.0);
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  // Every write went through in token order: the Primary refused no flush.
  size_t refused = 0;
  for (const std::string& line : Lines(ReadFile(engines->Log(0)))) refused += line.find("0x802A0035") != std::string::npos;
  std::printf("messages the Primary refused: %zu\n", refused);
  for (size_t n = 0; n < 3; ++n) engines->Kill(n);
  server.TearDown();
  return 0;
}
