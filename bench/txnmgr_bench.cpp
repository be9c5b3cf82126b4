// Begin + Commit with no resource manager through the transaction
// manager's service (IGXTxnMgr: its table, the kit's four callbacks, the
// waiting caller's outcome record) beside the kit's own calls doing the
// same (tran_Begin, the four callbacks, the thread's association,
// tran_End and a condition variable the last callback signals), in one
// process and one run, on 1 and 16 threads; three alternated rounds,
// medians; transactions/s and the ratio.
//   txnmgr_bench [seconds per round]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "child_run.h"
#include "gx/context_functions.h"
#include "gx/eventmgr.h"
#include "gx/thread.h"
#include "kit_calls.h"
#include "txn_bench_data2.h"
#include "txn_service.h"

using Clock = std::chrono::steady_clock;

namespace {

// Lives on the stack of KitTransaction, so it has to outlast the callback that is handed its
// address.
struct Done {
  std::mutex mutex;
  std::condition_variable cv;
  bool finished = false;
};

int Nothing(tran_tid_t, void*) { return 0; }
// Notifies while still holding the mutex: the waiter cannot leave its wait, and so destroy the
// Done, until this callback has let go of the lock.
int Finished(tran_tid_t, void* arg) {
  auto* d = static_cast<Done*>(arg);
  std::lock_guard lock(d->mutex);
  d->finished = true;
  d->cv.notify_all();
  return 0;
}

// Returns false only when tran_Begin gives a nonzero code. Once a transaction has begun, the
// function blocks until the kit has called Finished for it, so one call is one completed
// transaction.
bool KitTransaction() {
  const GXKitCalls& kit = GXKit();
  tran_tid_t tid = 0;
  if (kit.tran_Begin(0, &tid)) return false;
  Done done;
  kit.tran_CallBeforeAbort(tid, Nothing, nullptr);
  kit.tran_CallTransactionallyBeforePrepare(tid, Nothing, nullptr);
  kit.tran_CallAfterResolution(tid, Nothing, nullptr);
  kit.tran_CallAfterFinished(tid, Finished, &done);
  kit.tran_ProlongResolution(tid, 1);
  kit.threadTid_Begin(tid);
  kit.threadTid_End();
  kit.tran_End(tid);
  kit.tran_ProlongResolution(tid, 0);
  // The predicate covers a callback that ran before this point: finished is then already true and
  // the wait returns at once instead of missing the notification.
  std::unique_lock lock(done.mutex);
  done.cv.wait(lock, [&] { return done.finished; });
  return true;
}

// Each thread runs transactions back to back until stop is set. A failure aborts the process, so
// no figure is ever computed from a run with failed transactions.
double Rate(bool service, int threads, double seconds, GXTxnMgr* mgr, unsigned long timeout = 300) {
  std::atomic<bool> stop{false};
  std::atomic<long> total{0};
  std::vector<std::thread> pool;
  const auto start = Clock::now();
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      // Set inside each worker rather than once by the caller, so that the time-out is in place on
      // the very thread that calls Begin.
      mgr->SetTimeOut(timeout);
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        if (service) {
          if (mgr->Begin() != GX_OK || mgr->Commit() != GX_OK) std::abort();
        } else if (!KitTransaction()) {
          std::abort();
        }
        ++n;
      }
      // Counted locally and added once at the end, so the threads do not contend for a shared
      // counter while being measured.
      total += n;
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : pool) t.join();
  // The clock is read after the joins, so transactions that finish after stop count in both the
  // total and the time: 2.0 s asked and 2.1 s until the last join divides by 2.1.
  return total / std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes a copy, so the caller's rounds keep their order. The vector must not be empty; three
// rounds give index 1, the middle one.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  std::string path;
  if (!GXLoadKit(GX_TXN_LIB_DIR, &path)) {
    std::fprintf(stderr, "txnmgr_bench: cannot open %s\n", path.c_str());
    return 2;
  }
  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXEventMgr> events;
  GXPtr<IGXModuleThread> threads;
  GXCreateEventMgr(events.put());
  GXCreateModuleThread(threads.put());
  context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
  context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
  auto data2 = GXPtr<TxnBenchData2>::Adopt(new TxnBenchData2());
  context->SetObject(GX_DATA2_MODULE_NAME, 0, 0, 0, data2.get(), 0, 0, 0);
  auto mgr = GXPtr<GXTxnMgr>::Adopt(new GXTxnMgr());
  // The steps run in this order and each only if the one before succeeded; the context already
  // holds its three objects when Init receives it.
  if (mgr->Init(context.get(), 300, 60) != GX_OK || GXKit().tmxa_Init() != 0 || mgr->FinishInit() != GX_OK) {
    std::fprintf(stderr, "txnmgr_bench: the service did not start\n");
    return 2;
  }
  std::printf("Begin + Commit without resource managers, %.1f s a round, three rounds, medians; load %s\n", seconds,
              LoadAverage().c_str());
  for (int n : {1, 16}) {
    std::vector<double> service, untimed, kit;
    // The three variants take turns within a round, so a slow drift in machine load touches them
    // all.
    for (int round = 0; round < 3; ++round) {
      service.push_back(Rate(true, n, seconds, mgr.get()));
      untimed.push_back(Rate(true, n, seconds, mgr.get(), 0));
      kit.push_back(Rate(false, n, seconds, mgr.get()));
    }
    std::printf("%2d threads: service %.0f transactions/s (%.0f without the time-out alarm), kit's own calls %.0f: "
                "%.2fx (%.2fx)\n",
                n, Median(service), Median(untimed), Median(kit), Median(service) / Median(kit),
                Median(untimed) / Median(kit));
  }
  std::printf("load %s\n", LoadAverage().c_str());
  return 0;
}
