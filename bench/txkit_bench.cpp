// Transfers between two PostgreSQL databases through the transaction kit
// (libEncServer_nodce over the PostgreSQL switch, called as the transaction
// manager calls it: callbacks, prolonged resolution, the thread's
// association), beside the same statements with BEGIN, PREPARE TRANSACTION
// and COMMIT PREPARED by hand on two unixODBC connections (psqlodbc) and on
// two libpq connections, in one run, on 1 and 16 threads. Then one database:
// the kit's one-phase commit beside a plain BEGIN/UPDATE/COMMIT on each
// client. Each figure is measured in a process of its own (the kit is one
// per process), three rounds alternated; the bench starts its own server as
// the tests do. Prints transfers/s, the client's CPU per transfer, the
// ratios and the load average; with valgrind installed, also the client's
// user-space instructions per transfer on one thread.
//   txkit_bench [seconds per round]
//   txkit_bench run <side> <databases> <threads> <transfers> <port>
//       one measurement against a running server, for callgrind
#include <libpq-fe.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "odbc_transfer.h"
#include "pg_server.h"
#include "pg_xa.h"
#include "txkit/tmxa.h"
#include "txkit/tran.h"

using Clock = std::chrono::steady_clock;

namespace {

enum Side { kKit, kOdbc, kLibpq };
const char* const kSideNames[] = {"kit", "odbc", "libpq"};
constexpr int kRows = 16;  // one account per thread: the threads never wait on each other's rows
int g_port = 0;

std::string Info(int db) { return "host=127.0.0.1 port=" + std::to_string(g_port) + " dbname=bench_" +
                                  std::string(1, static_cast<char>('a' + db)) + " user=gxtest"; }

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "txkit_bench: %s\n", what.c_str());
  std::_Exit(2);
}

// One client thread's transfers: `databases` of them touched per transfer.
class Worker {
 public:
  virtual ~Worker() = default;
  virtual void Transfer(int n) = 0;
};

void PqRun(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  ExecStatusType s = PQresultStatus(r);
  PQclear(r);
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) Fail(sql + ": " + PQerrorMessage(c));
}

// The kit, as the transaction manager's Begin and Commit call it.
class KitWorker : public Worker {
 public:
  KitWorker(int thread, int databases) : m_thread(thread), m_databases(databases) {}
  void Transfer(int) override {
    tran_tid_t tid = 0;
    if (tran_Begin(0, &tid)) Fail("tran_Begin");
    tran_RequireDistributedOutcome(tid, 1);
    tran_ProlongResolution(tid, 1);
    tran_CallBeforeAbort(tid, Nothing, nullptr);
    tran_CallTransactionallyBeforePrepare(tid, Nothing, nullptr);
    tran_CallAfterResolution(tid, Nothing, nullptr);
    tran_CallAfterFinished(tid, Nothing, nullptr);
    if (threadTid_Begin(tid)) Fail("threadTid_Begin");
    for (int db = 0; db < m_databases; ++db) PqRun(pgxa_connection(db + 1), TransferUpdate(db, m_thread));
    tran_RequestPromptFinish(tid);
    threadTid_End();
    tran_End(tid);
    tran_ProlongResolution(tid, 0);
    int state = 0, heuristic = 0;
    if (tran_GetLocalState(tid, &state, &heuristic) || state != TRAN_STATE_COMMIT_COMPLETE) Fail("a commit failed");
  }

 private:
  static int Nothing(tran_tid_t, void*) { return 0; }
  int m_thread, m_databases;
};

class LibpqWorker : public Worker {
 public:
  LibpqWorker(int thread, int databases) : m_thread(thread) {
    for (int db = 0; db < databases; ++db) {
      m_conns.push_back(PQconnectdb(Info(db).c_str()));
      if (PQstatus(m_conns.back()) != CONNECTION_OK) Fail("libpq connect");
    }
  }
  ~LibpqWorker() override {
    for (PGconn* c : m_conns) PQfinish(c);
  }
  void Transfer(int n) override {
    for (PGconn* c : m_conns) PqRun(c, "BEGIN");
    for (size_t db = 0; db < m_conns.size(); ++db) PqRun(m_conns[db], TransferUpdate(static_cast<int>(db), m_thread));
    if (m_conns.size() == 1) return PqRun(m_conns[0], "COMMIT");
    for (size_t db = 0; db < m_conns.size(); ++db) PqRun(m_conns[db], "PREPARE TRANSACTION '" + Gid(n, db) + "'");
    for (size_t db = 0; db < m_conns.size(); ++db) PqRun(m_conns[db], "COMMIT PREPARED '" + Gid(n, db) + "'");
  }

 private:
  std::string Gid(int n, size_t db) const {
    return "hand_" + std::to_string(getpid()) + "_" + std::to_string(m_thread) + "_" + std::to_string(n) + "_" +
           std::to_string(db);
  }
  int m_thread;
  std::vector<PGconn*> m_conns;
};

class OdbcWorker : public Worker {
 public:
  OdbcWorker(int thread, int databases)
      : m_transfer(g_port, [](int db) { return std::string("bench_") + static_cast<char>('a' + db); }, thread,
                   databases) {}
  void Transfer(int n) override { m_transfer.Transfer(n); }

 private:
  OdbcTransfer m_transfer;
};

void StartKit(int databases) {
  if (tran_StandardEnvironment() || tran_Init(1)) Fail("tran_Init");
  for (int db = 0; db < databases; ++db) {
    unsigned long rmid = 0;
    if (tmxa_RegisterRMI(Info(db).c_str(), "", &pgxa_switch, 0, &rmid)) Fail("tmxa_RegisterRMI");
  }
  if (tmxa_Init() || tmxa_OpenRMIs() || tran_Ready()) Fail("kit start");
}

struct Figure {
  double rate = 0;        // transfers per second
  double cpuUsec = 0;     // client CPU per transfer
};

// Runs in this process: `threads` workers for `seconds`, or `count`
// transfers each when count > 0.
Figure Load(Side side, int databases, int threads, double seconds, long count) {
  if (side == kKit) StartKit(databases);
  std::vector<std::unique_ptr<Worker>> workers;
  std::atomic<int> ready{0};
  std::atomic<bool> go{false}, stop{false};
  std::atomic<long> done{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      std::unique_ptr<Worker> w;
      if (side == kKit)
        w = std::make_unique<KitWorker>(t, databases);
      else if (side == kLibpq)
        w = std::make_unique<LibpqWorker>(t, databases);
      else
        w = std::make_unique<OdbcWorker>(t, databases);
      w->Transfer(-1 - t);  // warm: the connections and the switch's pool
      ++ready;
      while (!go) std::this_thread::yield();
      long n = 0;
      while (count > 0 ? n < count : !stop.load(std::memory_order_relaxed)) w->Transfer(static_cast<int>(n++));
      done += n;
      if (side == kKit) threadTid_Lookup();  // the thread's kit state ends with it
    });
  while (ready < threads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  auto start = Clock::now();
  go = true;
  if (count == 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
  }
  for (std::thread& t : pool) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  getrusage(RUSAGE_SELF, &after);
  auto usec = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
  double cpu = usec(after.ru_utime) - usec(before.ru_utime) + usec(after.ru_stime) - usec(before.ru_stime);
  return {done / elapsed, done ? cpu / done : 0};
}

// One measurement in a child process.
Figure Measure(Side side, int databases, int threads, double seconds) {
  return RunInChild<Figure>([&] { return Load(side, databases, threads, seconds, 0); });
}

// Client instructions per transfer under callgrind: the difference of two
// runs, so that start-up cancels out.
double Instructions(const char* self, Side side, int databases) {
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) return -1;
  long counts[2] = {200, 400};
  double ir[2];
  for (int i = 0; i < 2; ++i) {
    std::string out = "/tmp/txkit_bench_callgrind." + std::to_string(getpid());
    std::string cmd = "valgrind --tool=callgrind --callgrind-out-file=" + out + " " + self + " run " +
                      kSideNames[side] + " " + std::to_string(databases) + " 1 " + std::to_string(counts[i]) + " " +
                      std::to_string(g_port) + " >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return -1;
    std::ifstream in(out);
    std::string line;
    ir[i] = -1;
    while (std::getline(in, line))
      if (line.rfind("summary:", 0) == 0) ir[i] = std::atof(line.c_str() + 8);
    std::remove(out.c_str());
    if (ir[i] < 0) return -1;
  }
  return (ir[1] - ir[0]) / static_cast<double>(counts[1] - counts[0]);
}

Side ParseSide(const char* name) {
  for (int s = 0; s < 3; ++s)
    if (std::strcmp(name, kSideNames[s]) == 0) return static_cast<Side>(s);
  Fail(std::string("no side ") + name);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], "run") == 0) {
    g_port = std::atoi(argv[6]);
    Figure f = Load(ParseSide(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), 0, std::atol(argv[5]));
    std::printf("%.0f transfers/s\n", f.rate);
    return 0;
  }
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  odbctest::PgServer server;
  server.SetUp();
  if (!server.Running()) Fail("the PostgreSQL server did not start");
  g_port = server.Port();
  {
    for (int db = 0; db < 2; ++db) {
      PGconn* c = PQconnectdb(("host=127.0.0.1 port=" + std::to_string(g_port) + " dbname=postgres user=gxtest").c_str());
      PqRun(c, std::string("CREATE DATABASE bench_") + static_cast<char>('a' + db));
      PQfinish(c);
      c = PQconnectdb(Info(db).c_str());
      PqRun(c, "CREATE TABLE accounts (id int PRIMARY KEY, balance int NOT NULL)");
      PqRun(c, "INSERT INTO accounts SELECT g, 0 FROM generate_series(0, " + std::to_string(kRows - 1) + ") g");
      PQfinish(c);
    }
  }
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  struct Row {
    int databases, threads;
  } rows[] = {{2, 1}, {2, 16}, {1, 1}, {1, 16}};
  for (const Row& row : rows) {
    std::vector<Figure> figures[3];
    for (int round = 0; round < 3; ++round)
      for (Side side : {kKit, kOdbc, kLibpq}) figures[side].push_back(Measure(side, row.databases, row.threads, seconds));
    auto median = [](std::vector<Figure> v) {
      std::sort(v.begin(), v.end(), [](const Figure& a, const Figure& b) { return a.rate < b.rate; });
      return v[v.size() / 2];
    };
    Figure kit = median(figures[kKit]), odbc = median(figures[kOdbc]), pq = median(figures[kLibpq]);
    std::printf("%d database%s, %2d thread%s: kit %7.0f/s (%5.0f us CPU), by hand over unixODBC %7.0f/s (%5.0f us), "
                "over libpq %7.0f/s (%5.0f us): kit/unixODBC %.2fx, kit/libpq %.2fx\n",
                row.databases, row.databases > 1 ? "s" : " ", row.threads, row.threads > 1 ? "s" : " ", kit.rate,
                kit.cpuUsec, odbc.rate, odbc.cpuUsec, pq.rate, pq.cpuUsec, kit.rate / odbc.rate, kit.rate / pq.rate);
    std::printf("    rounds (kit/unixODBC/libpq):");
    for (int r = 0; r < 3; ++r)
      std::printf(" %.0f/%.0f/%.0f", figures[kKit][r].rate, figures[kOdbc][r].rate, figures[kLibpq][r].rate);
    std::printf("\n");
    std::fflush(stdout);
  }
  for (int databases : {2, 1}) {
    double kit = Instructions(argv[0], kKit, databases);
    if (kit < 0) break;
    double odbc = Instructions(argv[0], kOdbc, databases), pq = Instructions(argv[0], kLibpq, databases);
    std::printf("client instructions per transfer, %d database%s, 1 thread: kit %.0f, unixODBC %.0f, libpq %.0f\n",
                databases, databases > 1 ? "s" : "", kit, odbc, pq);
  }
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  server.TearDown();
  return 0;
}
