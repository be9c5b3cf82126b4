// A session's life on a client engine of a cluster: three gxengine
// processes on loopback, the Primary, its hot backup (the second sync
// server) and a client. DSyncTokenLoop (dsync_token_loop.cpp, kind=life) on
// the client creates a child of /s, makes one SetData on it and removes it,
// on a thread of its own with no HTTP in the path, each life timed: the
// creation goes to the Primary (CREATE_CHILDNODE), the SetData takes the
// write token (GET_WRTOKEN, its NODE_FLUSH), the removal goes to the
// Primary (REMOVE_NODE) and waits for its NODE_REMOVED, and the backup is
// sent every change. Beside it, in the same run: a libpq client doing the
// same to a row of an unlogged table in a PostgreSQL 15 of the tests'
// fixture: INSERT, UPDATE, DELETE, each its own statement.
//
// Printed per side: lives per second, p50 and p99 of a life, and for the
// synchroniser the messages every engine received a life (the receive-queue
// monitors; replies come beside them). Alternated rounds, medians.
//   dsync_structure_bench [lives per round, default 10000] [rounds, default 3]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsync_engines.h"
#include "pg_server.h"

using namespace dsync_bench;

namespace {

constexpr size_t kEngines = 3;  // the Primary, its backup, the client
constexpr size_t kClient = 2;

struct Figure {
  double rate = 0, p50Us = 0, p99Us = 0, messages = 0;
  long lives = 0;
};

Figure Summarise(const Samples& samples, double seconds) {
  Figure f;
  std::vector<long long> took;
  for (const Sample& s : samples) took.push_back(s.took);
  std::sort(took.begin(), took.end());
  f.lives = static_cast<long>(took.size());
  f.rate = seconds > 0 ? static_cast<double>(took.size()) / seconds : 0;
  f.p50Us = PercentileUs(took, 0.5);
  f.p99Us = PercentileUs(took, 0.99);
  return f;
}

Figure RunLives(EngineSet& engines, long lives) {
  std::vector<std::map<int, long>> before;
  for (size_t n = 0; n < kEngines; ++n) before.push_back(Received(engines, n));
  const uint16_t port = engines.Spec(kClient).httpPort;
  const auto began = std::chrono::steady_clock::now();
  if (Get(port, "/DSyncTokenLoop?op=start&kind=life&path=/s&seconds=300&count=" + std::to_string(lives)) !=
      "started\n")
    Fail("the loop did not start");
  Samples samples = Parse(Get(port, "/DSyncTokenLoop?op=collect", 330));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  Figure f = Summarise(samples, seconds);
  f.messages = static_cast<double>(ReceivedSince(engines, kEngines, before)) / std::max<double>(1, f.lives);
  return f;
}

Figure RunRows(long lives) {
  PGconn* c = PgConnect();
  PgExec(c, "SELECT 1");
  Samples samples;
  samples.reserve(static_cast<size_t>(lives));
  const auto began = std::chrono::steady_clock::now();
  static long round = 0;
  ++round;
  for (long i = 0; i < lives; ++i) {
    const std::string id = "'s" + std::to_string(round) + "_" + std::to_string(i) + "'";
    const auto start = std::chrono::steady_clock::now();
    PgExec(c, ("INSERT INTO sessions (id, v) VALUES (" + id + ", '')").c_str());
    PgExec(c, ("UPDATE sessions SET v = " + id + " WHERE id = " + id).c_str());
    PgExec(c, ("DELETE FROM sessions WHERE id = " + id).c_str());
    const auto end = std::chrono::steady_clock::now();
    samples.push_back({NanosOf(end), NanosOf(end) - NanosOf(start), 0});
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  PQfinish(c);
  return Summarise(samples, seconds);
}

Figure Median(std::vector<Figure> v) {
  std::sort(v.begin(), v.end(), [](const Figure& a, const Figure& b) { return a.p50Us < b.p50Us; });
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  BenchName() = "dsync_structure_bench";
  const long lives = std::clamp(argc > 1 ? std::atol(argv[1]) : 10000L, 1L, 1000000L);
  const int rounds = std::clamp(argc > 2 ? std::atoi(argv[2]) : 3, 1, 21);
  setenv("GX_MSGDB_DIR", GX_MSGDB_DIR_VALUE, 1);
  odbctest::PgServer server;
  server.SetUp();
  if (!server.Running()) Fail("the PostgreSQL server did not start");
  PgInfo() = "host=127.0.0.1 port=" + std::to_string(server.Port()) + " dbname=postgres user=gxtest";
  {
    PGconn* c = PgConnect();
    PgExec(c, "CREATE UNLOGGED TABLE sessions (id text PRIMARY KEY, v text NOT NULL)");
    PQfinish(c);
  }
  std::unique_ptr<EngineSet> engines = StartEngines(kEngines, 2, "MaxBackups = 1\n");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Get(engines->Spec(1).httpPort, "/DSyncOps?op=status").find("mode 6 ") == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) Fail("the second engine is no backup:\n" + engines->Dump());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (Get(engines->Spec(0).httpPort, "/DSyncOps?op=create&path=/&name=s").find("result=0x00000000") ==
      std::string::npos)
    Fail("the parent was not made:\n" + engines->Dump());
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  RunLives(*engines, std::min(lives, 200L));  // warm: connections, the client's copy of /s
  RunRows(std::min(lives, 200L));
  std::vector<Figure> sync, rows;
  for (int r = 0; r < rounds; ++r) {
    sync.push_back(RunLives(*engines, lives));
    rows.push_back(RunRows(lives));
    std::printf("round %d: synchroniser %.0f lives/s p50 %.0f us p99 %.0f us (%.1f messages a life); PostgreSQL "
                "%.0f lives/s p50 %.0f us p99 %.0f us\n",
                r + 1, sync.back().rate, sync.back().p50Us, sync.back().p99Us, sync.back().messages, rows.back().rate,
                rows.back().p50Us, rows.back().p99Us);
    std::fflush(stdout);
  }
  const Figure s = Median(sync), p = Median(rows);
  std::printf("a session's life from a client engine (create, SetData, remove; Primary and backup): %.0f lives/s, "
              "p50 %.0f us, p99 %.0f us, %.1f messages a life\n",
              s.rate, s.p50Us, s.p99Us, s.messages);
  std::printf("the same as INSERT, UPDATE, DELETE through libpq (unlogged table): %.0f lives/s, p50 %.0f us, p99 %.0f "
              "us\n",
              p.rate, p.p50Us, p.p99Us);
  std::printf("p50 ratio (synchroniser / PostgreSQL): %.2fx (target <= 2x); rate ratio %.2fx\n",
              p.p50Us > 0 ? s.p50Us / p.p50Us : 0.0, p.rate > 0 ? s.rate / p.rate : 0.0);
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  size_t refused = 0;
  for (const std::string& line : Lines(ReadFile(engines->Log(0)))) refused += line.find("0x802A0035") != std::string::npos;
  std::printf("messages the Primary refused: %zu\n", refused);
  for (size_t n = 0; n < kEngines; ++n) engines->Kill(n);
  server.TearDown();
  return 0;
}
