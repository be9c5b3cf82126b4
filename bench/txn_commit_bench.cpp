// Global transfers between two PostgreSQL databases (one UPDATE in each)
// through the transaction manager as an engine runs it: the module loaded
// from the library directory, the kit over the PostgreSQL switch, the
// manager's log keeping each commit decision, Begin and Commit of
// IGXTxnMgr. Beside it, in the same run, the same statements by hand on two
// unixODBC (psqlodbc) connections: BEGIN, UPDATE, PREPARE TRANSACTION on
// both, a decision record forced to a file of its own (a leader's
// fdatasync for the group, group_log.h), COMMIT PREPARED on both: what any
// correct coordinator must do. The server runs with fsync on. 1 and 16
// threads, each figure in a process of its own (the kit is one per
// process), three alternated rounds, medians; transfers/s, the client's CPU
// a transfer, the ratio and the load average. Then the share of the
// busiest of the log table's 64 buckets for one engine's decisions, under
// the mixing hash and under a plain shift of the class by the tid.
//   txn_commit_bench [seconds per round, default 3]
#include <dlfcn.h>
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
#include "group_log.h"
#include "odbc_transfer.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/factory.h"
#include "gx/ptr.h"
#include "gx/reqmgr.h"
#include "gx/thread.h"
#include "gx/trans.h"
#include "pg_server.h"
#include "pg_xa.h"
#include "txn_bench_data2.h"
#include "txn_log_svc.h"
#include "txnmgr_module.h"
#include "txnmgr_test_support.h"

using Clock = std::chrono::steady_clock;

namespace {

enum Side { kManager, kHand };
constexpr int kRows = 16;  // one account per thread: the threads never wait on each other's rows
int g_port = 0;

std::string Info(int db) {
  return "host=127.0.0.1 port=" + std::to_string(g_port) + " dbname=commit_" +
         std::string(1, static_cast<char>('a' + db)) + " user=gxtest";
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "txn_commit_bench: %s\n", what.c_str());
  std::_Exit(2);
}

void PqRun(PGconn* c, const std::string& sql) {
  PGresult* r = PQexec(c, sql.c_str());
  ExecStatusType s = PQresultStatus(r);
  PQclear(r);
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) Fail(sql + ": " + PQerrorMessage(c));
}

using GetClassFn = HRESULT (*)(const GUID&, const GUID&, void**);

template <typename T>
GXPtr<T> Load(const std::string& path, const GUID& clsid, const GUID& iid) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) Fail("dlopen " + path + ": " + dlerror());
  auto get = reinterpret_cast<GetClassFn>(dlsym(library, "GXDllGetClassFactory"));
  GXPtr<IGXObjectFactory> factory;
  if (!get || get(clsid, IID_IGXObjectFactory, factory.put_void()) != GX_OK) Fail("no factory in " + path);
  GXPtr<T> object;
  factory->CreateInstance(nullptr, iid, object.put_void());
  if (!object) Fail("no object from " + path);
  return object;
}

// The manager as an engine starts it: the thread service, the event
// manager and the request module in the context, the module's Init, two
// resource managers, FinishInit.
struct Manager {
  explicit Manager(const txnmgrtest::TempDir& dir) : config(dir) {
    config.Full(dir.Path());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateModuleThread(threads.put());
    context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    context->SetObject(GX_DATA2_MODULE_NAME, 0, 0, 0, data2.get(), 0, 0, 0);
    requests = Load<IGXModule>(std::string(GX_TXN_LIB_DIR) + "/libreqmanager.so", CLSID_GXModuleReq_Basic, IID_IGXModule);
    requests->Init(context.get());
    module = Load<IGXTxnMgrModule>(std::string(GX_TXN_LIB_DIR) + "/libtxnmanager.so", CLSID_GXTxnMgrModule,
                                   IID_IGXTxnMgrModule);
    if (module->Init(context.get()) != GX_OK) Fail("the manager's Init");
    for (int db = 0; db < 2; ++db) {
      unsigned long rmid = 0;
      if (module->RegisterResource(Info(db).c_str(), "", &pgxa_switch, 0, &rmid) != GX_OK) Fail("RegisterResource");
      rmids[db] = static_cast<int>(rmid);
    }
    if (module->FinishInit() != GX_OK) Fail("the manager's FinishInit");
    if (module->GetTxnMgr(service.put()) != GX_OK || !service) Fail("GetTxnMgr");
  }
  txnmgrtest::Config config;
  GXPtr<IGXContext> context;
  GXPtr<IGXModuleThread> threads;
  GXPtr<IGXEventMgr> events;
  GXPtr<TxnBenchData2> data2 = GXPtr<TxnBenchData2>::Adopt(new TxnBenchData2());
  GXPtr<IGXModule> requests;
  GXPtr<IGXTxnMgrModule> module;
  GXPtr<IGXTxnMgr> service;
  int rmids[2] = {0, 0};
};

class Worker {
 public:
  virtual ~Worker() = default;
  virtual void Transfer(int n) = 0;
};

class ManagerWorker : public Worker {
 public:
  ManagerWorker(Manager& m, int thread) : m_manager(m), m_thread(thread) {}
  void Transfer(int) override {
    IGXTxnMgr* service = m_manager.service.get();
    if (service->Begin() != GX_OK) Fail("Begin");
    for (int db = 0; db < 2; ++db) PqRun(pgxa_connection(m_manager.rmids[db]), TransferUpdate(db, m_thread));
    if (service->Commit() != GX_OK) Fail("a commit failed");
  }

 private:
  Manager& m_manager;
  int m_thread;
};

// By hand: the decision record (both gids) forced before either branch is
// committed.
class HandWorker : public Worker {
 public:
  HandWorker(AppendLog& decisions, int thread)
      : m_transfer(g_port, [](int db) { return std::string("commit_") + static_cast<char>('a' + db); }, thread, 2,
                   [&decisions](const std::vector<std::string>& gids) {
                     const std::string record = "commit " + gids[0] + " " + gids[1] + "\n";
                     decisions.Force(record.data(), record.size());
                   }) {}
  void Transfer(int n) override { m_transfer.Transfer(n); }

 private:
  OdbcTransfer m_transfer;
};

struct Figure {
  double rate = 0;     // transfers per second
  double cpuUsec = 0;  // client CPU per transfer
};

// Runs in this process, below `dir`: `threads` workers for `seconds`.
Figure Measure(Side side, int threads, double seconds, const txnmgrtest::TempDir& dir) {
  std::unique_ptr<Manager> manager;
  std::unique_ptr<AppendLog> decisions;
  if (side == kManager)
    manager = std::make_unique<Manager>(dir);
  else
    decisions = std::make_unique<AppendLog>(dir.Path() + "/decisions.log");
  std::atomic<int> ready{0};
  std::atomic<bool> go{false}, stop{false};
  std::atomic<long> done{0};
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      std::unique_ptr<Worker> w;
      if (side == kManager)
        w = std::make_unique<ManagerWorker>(*manager, t);
      else
        w = std::make_unique<HandWorker>(*decisions, t);
      w->Transfer(-1 - t);  // warm: the connections and the switch's pool
      ++ready;
      while (!go) std::this_thread::yield();
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) w->Transfer(static_cast<int>(n++));
      done += n;
    });
  while (ready < threads) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  rusage before{}, after{};
  getrusage(RUSAGE_SELF, &before);
  const auto start = Clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : pool) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  getrusage(RUSAGE_SELF, &after);
  auto usec = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
  const double cpu = usec(after.ru_utime) - usec(before.ru_utime) + usec(after.ru_stime) - usec(before.ru_stime);
  return {done / elapsed, done ? cpu / done : 0};
}

// One measurement in a child process of its own, in a directory of its own.
Figure InChild(Side side, int threads, double seconds) {
  txnmgrtest::TempDir dir;
  return RunInChild<Figure>([&] { return Measure(side, threads, seconds, dir); });
}

// The share of the busiest of 64 buckets over `count` consecutive tids of
// engine 1, under the log table's hash and under the plain shift.
void BucketShares(uint32_t count) {
  std::vector<uint32_t> mixed(64), shifted(64);
  for (uint32_t tid = 1; tid <= count; ++tid) {
    ++mixed[static_cast<uint32_t>(GXLogRecKey(1, tid).hash()) & 63];
    ++shifted[static_cast<uint32_t>(GXLogRecKey::ShiftHash(1, tid)) & 63];
  }
  const auto share = [&](const std::vector<uint32_t>& b) { return *std::max_element(b.begin(), b.end()) * 100.0 / count; };
  const auto used = [](const std::vector<uint32_t>& b) { return std::count_if(b.begin(), b.end(), [](uint32_t n) { return n > 0; }); };
  std::printf("log table, %u decisions of one engine: busiest bucket %.1f%% under the mixing hash (%ld of 64 "
              "buckets used), %.1f%% under the shift (%ld used)\n",
              count, share(mixed), used(mixed), share(shifted), used(shifted));
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  odbctest::PgServer server;
  server.moreOptions = " -c fsync=on -c max_connections=120";
  server.SetUp();
  if (!server.Running()) Fail("the PostgreSQL server did not start");
  g_port = server.Port();
  for (int db = 0; db < 2; ++db) {
    PGconn* c = PQconnectdb(("host=127.0.0.1 port=" + std::to_string(g_port) + " dbname=postgres user=gxtest").c_str());
    PqRun(c, std::string("CREATE DATABASE commit_") + static_cast<char>('a' + db));
    PQfinish(c);
    c = PQconnectdb(Info(db).c_str());
    PqRun(c, "CREATE TABLE accounts (id int PRIMARY KEY, balance int NOT NULL)");
    PqRun(c, "INSERT INTO accounts SELECT g, 0 FROM generate_series(0, " + std::to_string(kRows - 1) + ") g");
    PQfinish(c);
  }
  std::printf("load average at start: %s\n", LoadAverage().c_str());
  for (int threads : {1, 16}) {
    std::vector<Figure> figures[2];
    for (int round = 0; round < 3; ++round)
      for (Side side : {kManager, kHand}) figures[side].push_back(InChild(side, threads, seconds));
    auto median = [](std::vector<Figure> v) {
      std::sort(v.begin(), v.end(), [](const Figure& a, const Figure& b) { return a.rate < b.rate; });
      return v[v.size() / 2];
    };
    const Figure ours = median(figures[kManager]), hand = median(figures[kHand]);
    std::printf("%2d thread%s: manager %6.0f transfers/s (%5.0f us CPU), by hand over unixODBC with a forced "
                "decision %6.0f/s (%5.0f us): %.2fx; rounds",
                threads, threads > 1 ? "s" : " ", ours.rate, ours.cpuUsec, hand.rate, hand.cpuUsec,
                ours.rate / hand.rate);
    for (int r = 0; r < 3; ++r) std::printf(" %.0f/%.0f", figures[kManager][r].rate, figures[kHand][r].rate);
    std::printf("\n");
    std::fflush(stdout);
  }
  BucketShares(1000);
  std::printf("load average at the end: %s\n", LoadAverage().c_str());
  server.TearDown();
  return 0;
}
