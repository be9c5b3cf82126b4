// The request manager as the front door drives it, beside a minimal thread
// pool doing the same work, in the same run: no-op requests through a list
// of three steps on 1, 8 and 64 handler threads.
//
//   request manager: NewRequest on "IID_IGXRequestMgr" with the first step,
//     AddNotify of a client, SetState(3) to queue it; a handler thread runs
//     the three steps; the client wakes on the notification and Kills the
//     request.
//   pool: a job allocated, pushed on a deque under a mutex with a condition
//     variable, a worker makes three virtual calls and wakes the client.
//   tuned pool: the same with a queue (mutex, condition variable) per worker,
//     jobs dealt to the queues in turn, so workers never share a lock.
//
// Clients wait for their own request, as an HTTP client does; there are
// twice as many clients as handler threads (at least four), so every thread
// has work queued. Printed per thread count: requests per second, and the
// median and 99th percentile of a request's time from allocation to the
// client's wake-up, for both, and the ratios (manager / pool).
//
// Each thread count runs in rounds whose order of sides turns; printed:
// min / median / max of the rounds, and the ratios round by round.
//
//   reqmgr_bench [seconds per run (2)] [rounds (3)] [thread counts (1,8,64)] [manager|pool|tuned]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/iids.h"
#include "gx/notify.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/reqmgr.h"
#include "gx/request.h"
#include "gx/request_step.h"
#include "gx/thread.h"
#include "req_module.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
  double perSecond = 0;
  double p50Us = 0;
  double p99Us = 0;
};

Figures Summarise(std::vector<std::vector<double>>& latencies, double seconds) {
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  Figures f;
  if (all.empty()) return f;
  std::sort(all.begin(), all.end());
  f.perSecond = static_cast<double>(all.size()) / seconds;
  f.p50Us = all[all.size() / 2];
  f.p99Us = all[std::min(all.size() - 1, all.size() * 99 / 100)];
  return f;
}

// Runs `clients` threads that each call `one` (which returns once its
// request is done) until the time is up; the latency of every call.
Figures Drive(int clients, double seconds, const std::function<void()>& one) {
  std::vector<std::vector<double>> latencies(clients);
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      latencies[c].reserve(1 << 16);
      while (!stop.load(std::memory_order_relaxed)) {
        const auto start = Clock::now();
        one();
        latencies[c].push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : threads) t.join();
  return Summarise(latencies, seconds);
}

// --- The request manager -------------------------------------------------------

class NoOpStep final : public IGXRequestStep {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestStep, this}});
  }
  unsigned long AddRef() override { return 1; }  // lives as long as the program
  unsigned long Release() override { return 1; }
  HRESULT ExecStep(IGXRequest*) override { return GX_OK; }
  HRESULT NextStep(IGXRequest*, IGXRequestStep** next) override {
    *next = m_next;
    if (m_next) m_next->AddRef();
    return GX_OK;
  }
  HRESULT NextStepInit(IGXRequestStep* next) override {
    m_next = next;
    return GX_OK;
  }

 private:
  IGXRequestStep* m_next = nullptr;
};

// The engine's log writes to its file; the records of this run (handler
// threads added) are not what is measured.
class DroppingLog final : public IGXEventLog {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventLog, this}});
  }
  unsigned long AddRef() override { return 1; }  // lives as long as the program
  unsigned long Release() override { return 1; }
  HRESULT Initialize() override { return GX_OK; }
  HRESULT SetSchedule(unsigned long, unsigned long) override { return GX_OK; }
  HRESULT WriteLog(long, unsigned long, const char*) override { return GX_OK; }
  HRESULT Flush() override { return GX_OK; }
};
DroppingLog g_log;

// The client waiting for its request's end.
class Waiter final : public IGXNotify {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXNotify, this}});
  }
  unsigned long AddRef() override { return 1; }  // one per client thread, on its stack
  unsigned long Release() override { return 1; }
  HRESULT OnNotify(IGXObject*, unsigned long, unsigned long, unsigned long, unsigned long) override {
    std::lock_guard<std::mutex> hold(m_mutex);
    m_done = true;
    m_changed.notify_one();
    return GX_OK;
  }
  void Await() {
    std::unique_lock<std::mutex> hold(m_mutex);
    m_changed.wait(hold, [this] { return m_done; });
    m_done = false;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_done = false;
};

class Engine {
 public:
  explicit Engine(int threads) {
    m_dir = std::filesystem::temp_directory_path() / ("reqmgr_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir);
    const std::string conf = (m_dir / "gx.conf").string();
    std::ofstream(conf) << "[" << GX_GDS_SERVER_ROOT << "\\CCS0\\REQ]\nThreadMin = " << threads
                        << "\nThreadMax = " << threads << "\n";
    GXGDSSetConfigFile(conf.c_str());
    GXSetEngineIdentity("CCS0", 0);
    m_context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateModuleThread(m_threads.put(), GXSteadyClock());
    m_context->SetObject("IID_IGXModuleThread", 0, 0, 0, m_threads.get(), 0, 0, 0);
    m_context->SetObject("IID_IGXEventLog", 0, 0, 0, &g_log, 0, 0, 0);
    m_module = GXPtr<GXReqModule>::Adopt(new GXReqModule());
    m_module->Init(m_context.get());
    if (GXContextGetObject(m_context.get(), GX_REQUESTMGR_NAME, IID_IGXRequestMgr, m_manager.put_void()) !=
            GX_OK ||
        m_manager->Startup() != GX_OK) {
      std::fprintf(stderr, "reqmgr_bench: the request manager did not start\n");
      std::exit(1);
    }
    m_steps[0].NextStepInit(&m_steps[1]);
    m_steps[1].NextStepInit(&m_steps[2]);
  }
  ~Engine() {
    // The handler threads end before what their requests point at (the
    // steps, the log) goes.
    m_manager->Shutdown();
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }

  // One request, as the front door makes it, waited for.
  void Run(Waiter& waiter) {
    GXPtr<IGXValList> input = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXPtr<IGXValList> output = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXPtr<IGXRequestAdmin> request;
    if (m_manager->NewRequest(IID_INULL, 0, 0, &m_steps[0], input.get(), output.get(), nullptr, 0, 0,
                              request.put()) != GX_OK)
      std::abort();
    auto source = request.as<IGXNotifySource>(IID_IGXNotifySource);
    unsigned long cookie = 0;
    if (source->AddNotify(&waiter, 0, 0, 0, &cookie) != GX_OK) std::abort();
    if (request->SetState(GXREQ_STATE_QUEUED) != GX_OK) std::abort();
    waiter.Await();
    request->Kill(0);
  }

 private:
  std::filesystem::path m_dir;
  GXPtr<IGXContext> m_context;
  GXPtr<IGXModuleThread> m_threads;
  GXPtr<GXReqModule> m_module;
  GXPtr<IGXRequestMgr> m_manager;
  NoOpStep m_steps[3];
};

// --- The pool -----------------------------------------------------------------

struct PoolStep {
  virtual ~PoolStep() = default;
  virtual int Exec(int value) = 0;
};
struct PoolNoOp final : PoolStep {
  int Exec(int value) override { return value + 1; }
};

struct PoolWaiter {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
};

struct Job {
  PoolWaiter* waiter;
  int value = 0;
};

class Pool {
 public:
  explicit Pool(int threads) {
    for (int i = 0; i < 3; ++i) m_steps.push_back(std::make_unique<PoolNoOp>());
    for (int i = 0; i < threads; ++i) m_workers.emplace_back([this] { Work(); });
  }
  ~Pool() {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_stop = true;
    }
    m_ready.notify_all();
    for (std::thread& t : m_workers) t.join();
  }
  void Run(PoolWaiter& waiter) {
    auto* job = new Job{&waiter};
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      m_queue.push_back(job);
    }
    m_ready.notify_one();
    std::unique_lock<std::mutex> hold(waiter.mutex);
    waiter.changed.wait(hold, [&] { return waiter.done; });
    waiter.done = false;
    hold.unlock();
    delete job;
  }

 private:
  void Work() {
    for (;;) {
      Job* job;
      {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_ready.wait(hold, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty()) return;
        job = m_queue.front();
        m_queue.pop_front();
      }
      for (const auto& step : m_steps) job->value = step->Exec(job->value);
      std::lock_guard<std::mutex> hold(job->waiter->mutex);
      job->waiter->done = true;
      job->waiter->changed.notify_one();
    }
  }

  std::vector<std::unique_ptr<PoolStep>> m_steps;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::deque<Job*> m_queue;
  bool m_stop = false;
  std::vector<std::thread> m_workers;
};

// A queue per worker: the client's push and the worker's pop meet on that
// worker's lock only.
class TunedPool {
 public:
  explicit TunedPool(int threads) : m_queues(threads) {
    for (int i = 0; i < 3; ++i) m_steps.push_back(std::make_unique<PoolNoOp>());
    for (int i = 0; i < threads; ++i) m_workers.emplace_back([this, i] { Work(m_queues[i]); });
  }
  ~TunedPool() {
    for (Queue& q : m_queues) {
      {
        std::lock_guard<std::mutex> hold(q.mutex);
        q.stop = true;
      }
      q.ready.notify_one();
    }
    for (std::thread& t : m_workers) t.join();
  }
  void Run(PoolWaiter& waiter) {
    auto* job = new Job{&waiter};
    Queue& q = m_queues[m_next.fetch_add(1, std::memory_order_relaxed) % m_queues.size()];
    {
      std::lock_guard<std::mutex> hold(q.mutex);
      q.jobs.push_back(job);
    }
    q.ready.notify_one();
    std::unique_lock<std::mutex> hold(waiter.mutex);
    waiter.changed.wait(hold, [&] { return waiter.done; });
    waiter.done = false;
    hold.unlock();
    delete job;
  }

 private:
  struct Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<Job*> jobs;
    bool stop = false;
  };
  void Work(Queue& q) {
    for (;;) {
      Job* job;
      {
        std::unique_lock<std::mutex> hold(q.mutex);
        q.ready.wait(hold, [&] { return q.stop || !q.jobs.empty(); });
        if (q.jobs.empty()) return;
        job = q.jobs.front();
        q.jobs.pop_front();
      }
      for (const auto& step : m_steps) job->value = step->Exec(job->value);
      std::lock_guard<std::mutex> hold(job->waiter->mutex);
      job->waiter->done = true;
      job->waiter->changed.notify_one();
    }
  }

  std::vector<std::unique_ptr<PoolStep>> m_steps;
  std::vector<Queue> m_queues;
  std::atomic<size_t> m_next{0};
  std::vector<std::thread> m_workers;
};

// One side's run: requests a second, the CPU time of the whole process and
// its context switches a request (getrusage: the clients, the handlers and
// the wake-ups between them all count).
struct Run {
  Figures figures;
  double cpuUs = 0;
  double switches = 0;
};

struct Usage {
  double cpuUs;
  double switches;
};

Usage Now() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  auto us = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
  return {us(u.ru_utime) + us(u.ru_stime), static_cast<double>(u.ru_nvcsw + u.ru_nivcsw)};
}

enum class Side { Manager, Pool, Tuned };
constexpr const char* kSideNames[] = {"request manager", "thread pool", "tuned pool"};

Run RunSide(Side side, int threads, double seconds) {
  const int clients = std::max(4, 2 * threads);
  Run run;
  auto measured = [&](auto&& drive) {
    const Usage before = Now();
    run.figures = drive();
    const Usage after = Now();
    const double requests = run.figures.perSecond * seconds;
    if (requests > 0) {
      run.cpuUs = (after.cpuUs - before.cpuUs) / requests;
      run.switches = (after.switches - before.switches) / requests;
    }
  };
  switch (side) {
    case Side::Manager: {
      Engine engine(threads);
      measured([&] {
        return Drive(clients, seconds, [&] {
          thread_local Waiter waiter;  // one per client thread
          engine.Run(waiter);
        });
      });
      break;
    }
    case Side::Pool: {
      Pool p(threads);
      measured([&] {
        return Drive(clients, seconds, [&] {
          thread_local PoolWaiter waiter;
          p.Run(waiter);
        });
      });
      break;
    }
    case Side::Tuned: {
      TunedPool p(threads);
      measured([&] {
        return Drive(clients, seconds, [&] {
          thread_local PoolWaiter waiter;
          p.Run(waiter);
        });
      });
      break;
    }
  }
  return run;
}

void Print(Side side, int threads, const Run& r) {
  std::printf("  %-16s %3d threads  %10.0f req/s  p50 %7.1f us  p99 %8.1f us  cpu %6.2f us  %5.2f switches\n",
              kSideNames[static_cast<int>(side)], threads, r.figures.perSecond, r.figures.p50Us, r.figures.p99Us,
              r.cpuUs, r.switches);
}

// "min / median / max" of the values.
std::string Spread(std::vector<double> v, const char* format) {
  std::sort(v.begin(), v.end());
  char text[128];
  std::snprintf(text, sizeof(text), (std::string(format) + " / " + format + " / " + format).c_str(), v.front(),
                v[v.size() / 2], v.back());
  return text;
}

std::vector<int> ThreadCounts(const char* list) {
  std::vector<int> counts;
  for (const char* at = list; *at;) {
    counts.push_back(std::max(1, std::atoi(at)));
    while (*at && *at != ',') ++at;
    if (*at == ',') ++at;
  }
  return counts;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const std::vector<int> counts = ThreadCounts(argc > 3 ? argv[3] : "1,8,64");
  // One side alone (for perf stat or callgrind), or all three.
  std::vector<Side> sides = {Side::Manager, Side::Pool, Side::Tuned};
  if (argc > 4) {
    const std::string only = argv[4];
    const Side all[] = {Side::Manager, Side::Pool, Side::Tuned};
    const char* const names[] = {"manager", "pool", "tuned"};
    sides.clear();
    for (int i = 0; i < 3; ++i)
      if (only == names[i]) sides = {all[i]};
    if (sides.empty()) {
      std::fprintf(stderr, "reqmgr_bench: the side is manager, pool or tuned\n");
      return 2;
    }
  }
  std::printf("no-op requests through three steps, %.1f s per run, %d rounds\n", seconds, rounds);
  for (int threads : counts) {
    std::vector<std::vector<Run>> runs(3);
    for (int round = 0; round < rounds; ++round) {
      // The sides take turns going first.
      std::vector<Side> order = sides;
      std::rotate(order.begin(), order.begin() + round % order.size(), order.end());
      std::printf("round %d\n", round + 1);
      for (Side side : order) {
        Run r = RunSide(side, threads, seconds);
        Print(side, threads, r);
        runs[static_cast<int>(side)].push_back(r);
      }
      std::fflush(stdout);
    }
    std::printf("%d threads (%d clients), min / median / max of %d rounds:\n", threads, std::max(4, 2 * threads),
                rounds);
    for (Side side : sides) {
      std::vector<double> rate, p99, cpu, switches;
      for (const Run& r : runs[static_cast<int>(side)]) {
        rate.push_back(r.figures.perSecond);
        p99.push_back(r.figures.p99Us);
        cpu.push_back(r.cpuUs);
        switches.push_back(r.switches);
      }
      std::printf("  %-16s req/s %s  p99 %s us  cpu %s us  switches %s\n", kSideNames[static_cast<int>(side)],
                  Spread(rate, "%.0f").c_str(), Spread(p99, "%.0f").c_str(), Spread(cpu, "%.2f").c_str(),
                  Spread(switches, "%.2f").c_str());
    }
    if (sides.size() == 3) {
      for (Side peer : {Side::Pool, Side::Tuned}) {
        std::vector<double> rate, cpu;
        for (int i = 0; i < rounds; ++i) {
          const Run& m = runs[0][i];
          const Run& p = runs[static_cast<int>(peer)][i];
          rate.push_back(p.figures.perSecond > 0 ? m.figures.perSecond / p.figures.perSecond : 0);
          cpu.push_back(p.cpuUs > 0 ? m.cpuUs / p.cpuUs : 0);
        }
        std::printf("  manager / %-11s throughput %s x   cpu a request %s x\n", kSideNames[static_cast<int>(peer)],
                    Spread(rate, "%.2f").c_str(), Spread(cpu, "%.2f").c_str());
      }
    }
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}
