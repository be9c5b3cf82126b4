// A transfer spanning two engine processes, each with the transaction
// manager and its own PostgreSQL database: TxnCaller on engine 0 updates
// its database and calls TxnCallee on engine 1 by a remote request that
// carries the kit's message, and the commit runs over kind-10 messages
// (PREPARE, the vote, the decision forced to the manager's log, COMMIT,
// ACK). Beside it, in the same run and through the same front door and
// remote requests, the hand-made peer HandCaller: its update, a remote
// request whose AppLogic prepares its update with PREPARE TRANSACTION, its
// own update prepared, a decision forced to a group-committed file, COMMIT
// PREPARED here and, by another remote request, there. The server runs
// with fsync on. 1 and 16 callers over HTTP, five alternated rounds,
// medians; transfers/s, the ratio and the load average.
//   txn_remote_bench [seconds per round, default 3]
#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "engines_test_support.h"
#include "http_test_client.h"
#include "pg_server.h"
#include "txn_engines_conf.h"

using namespace gx::engines::test;

namespace {

constexpr char kTxnManagerId[] = "{6D2251D0-FA3F-11D1-B9A9-CEDEE459AA77}";
constexpr char kTxnResourcesId[] = "{5A3E0060-1111-2222-3344-556677889980}";
constexpr int kRows = 16;  // one account per caller thread
constexpr int kRounds = 5;
const char* const kDb[2] = {"remote_a", "remote_b"};
int g_pgPort = 0;

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "txn_remote_bench: %s\n", what.c_str());
  std::exit(2);
}

std::string Info(const std::string& db) {
  return "host=127.0.0.1 port=" + std::to_string(g_pgPort) + " dbname=" + db + " user=gxtest";
}

void PqRun(const std::string& db, const std::string& sql) {
  PGconn* c = PQconnectdb(Info(db).c_str());
  PGresult* r = PQexec(c, sql.c_str());
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  PQclear(r);
  PQfinish(c);
  if (!ok) Fail("statement failed: " + sql);
}

std::string MoreConf(const std::string& dir) {
  return TxnMoreConf(dir, {0, 1},
                     {{"{5A3E0060-1111-2222-3344-556677889982}", "TxnCaller"},
                      {"{5A3E0060-1111-2222-3344-556677889983}", "TxnCallee"},
                      {"{5A3E0060-1111-2222-3344-556677889984}", "HandCaller"},
                      {"{5A3E0060-1111-2222-3344-556677889985}", "HandPrepare"},
                      {"{5A3E0060-1111-2222-3344-556677889986}", "HandCommit"}},
                     "");
}

struct Figure {
  double rate = 0;
  long failed = 0;
  double slowestMs = 0;  // the slowest transfer of the round
};

std::atomic<long> g_nextId{1};

// `threads` callers of `appLogic` for `seconds`.
Figure Run(EngineSet& engines, const char* appLogic, int threads, double seconds) {
  std::atomic<bool> stop{false};
  std::atomic<long> done{0}, failed{0};
  std::atomic<long> slowestUs{0};
  const std::string target = "&amount=1&host=" + std::to_string(0x7F000001u) + "&port=" +
                             std::to_string(engines.Spec(1).port);
  std::vector<std::thread> callers;
  for (int t = 0; t < threads; ++t)
    callers.emplace_back([&, t] {
      while (!stop) {
        const auto began = std::chrono::steady_clock::now();
        TestHttpClient client(engines.Spec(0).httpPort);
        client.Send(HttpRequestText("GET", std::string("/") + appLogic + "?id=" + std::to_string(g_nextId++) +
                                               "&row=" + std::to_string(t % kRows) + target));
        HttpResponse r = client.Read();
        if (stop) break;
        (r.status == 200 && r.body == "committed" ? done : failed)++;
        const long us = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                              std::chrono::steady_clock::now() - began)
                                              .count());
        for (long seen = slowestUs; us > seen && !slowestUs.compare_exchange_weak(seen, us);) {
        }
      }
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& c : callers) c.join();
  return {static_cast<double>(done) / seconds, failed.load(), slowestUs / 1000.0};
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  setenv("GX_MSGDB_DIR", GX_MSGDB_DIR_VALUE, 1);
  odbctest::PgServer server;
  server.moreOptions = " -c fsync=on -c max_connections=200 -c max_prepared_transactions=128";
  server.SetUp();
  if (!server.Running()) Fail("the PostgreSQL server did not start");
  g_pgPort = server.Port();
  for (const char* db : kDb) {
    PqRun("postgres", std::string("CREATE DATABASE ") + db);
    PqRun(db, "CREATE TABLE accounts (id int PRIMARY KEY, balance bigint NOT NULL)");
    PqRun(db, "CREATE TABLE moves (id bigint PRIMARY KEY)");
    PqRun(db, "INSERT INTO accounts SELECT g, 1000000000 FROM generate_series(0, " + std::to_string(kRows - 1) + ") g");
  }
  TempDir dir;
  std::vector<EngineSpec> specs;
  for (int n : {0, 1}) {
    std::vector<std::string> modules = RemoteModules();
    modules.push_back(kTxnManagerId);
    modules.push_back(kTxnResourcesId);
    EngineSpec spec{3000, FreePort(), static_cast<uint16_t>(n == 0 ? FreePort() : 0), modules};
    spec.environment = {"GX_TXN_TEST_DB_A=" + Info(kDb[n])};
    specs.push_back(spec);
  }
  EngineSet engines(specs, EngineSet::RandomKey(), MoreConf(dir.Path()));
  if (!engines.StartAll()) Fail("the engines did not start:\n" + engines.Dump());
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  Run(engines, "TxnCaller", 4, 1);  // warm: connections, threads, the log
  Run(engines, "HandCaller", 4, 1);
  for (int threads : {1, 16}) {
    std::vector<Figure> figures[2];
    for (int round = 0; round < kRounds; ++round) {
      figures[0].push_back(Run(engines, "TxnCaller", threads, seconds));
      figures[1].push_back(Run(engines, "HandCaller", threads, seconds));
    }
    auto median = [](std::vector<Figure> v) {
      std::sort(v.begin(), v.end(), [](const Figure& a, const Figure& b) { return a.rate < b.rate; });
      return v[v.size() / 2];
    };
    const Figure ours = median(figures[0]), hand = median(figures[1]);
    long failed = 0;
    for (auto& side : figures)
      for (const Figure& f : side) failed += f.failed;
    std::printf("%2d caller%s: manager over kind 10 %6.0f transfers/s, by hand (PREPARE TRANSACTION, a forced "
                "decision, COMMIT PREPARED) %6.0f/s: %.2fx; rounds",
                threads, threads > 1 ? "s" : " ", ours.rate, hand.rate, hand.rate > 0 ? ours.rate / hand.rate : 0.0);
    for (int r = 0; r < kRounds; ++r)
      std::printf(" %.0f/%.0f (slowest %.0f/%.0f ms)", figures[0][r].rate, figures[1][r].rate, figures[0][r].slowestMs,
                  figures[1][r].slowestMs);
    std::printf("; %ld failed\n", failed);
    std::fflush(stdout);
  }
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  for (size_t n : {0, 1}) engines.Kill(n);
  server.TearDown();
  return 0;
}
