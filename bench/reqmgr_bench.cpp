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
//   reqmgr_bench [seconds per run, default 2]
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

void Print(const char* what, int threads, const Figures& f) {
  std::printf("%-16s %3d threads  %10.0f req/s  p50 %7.1f us  p99 %8.1f us\n", what, threads, f.perSecond,
              f.p50Us, f.p99Us);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  std::printf("no-op requests through three steps, %.1f s per run\n", seconds);
  for (int threads : {1, 8, 64}) {
    const int clients = std::max(4, 2 * threads);
    Figures manager, pool, tuned;
    {
      Engine engine(threads);
      manager = Drive(clients, seconds, [&] {
        thread_local Waiter waiter;  // one per client thread
        engine.Run(waiter);
      });
    }
    {
      Pool p(threads);
      pool = Drive(clients, seconds, [&] {
        thread_local PoolWaiter waiter;
        p.Run(waiter);
      });
    }
    {
      TunedPool p(threads);
      tuned = Drive(clients, seconds, [&] {
        thread_local PoolWaiter waiter;
        p.Run(waiter);
      });
    }
    Print("request manager", threads, manager);
    Print("thread pool", threads, pool);
    Print("tuned pool", threads, tuned);
    std::printf("%-16s %3d threads  throughput %.2fx   p99 %.2fx   (%d clients)\n", "manager/pool", threads,
                manager.perSecond / pool.perSecond, manager.p99Us / pool.p99Us, clients);
    std::printf("%-16s %3d threads  throughput %.2fx   p99 %.2fx\n\n", "manager/tuned", threads,
                manager.perSecond / tuned.perSecond, manager.p99Us / tuned.p99Us);
    std::fflush(stdout);
  }
  return 0;
}
