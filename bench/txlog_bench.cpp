// Forced 64-byte records through the kit's log (libEncServer_nodce: restart
// files, a 64 MiB disk file, the log volume and its file, made as the
// transaction manager makes them at a cold start) beside a minimal append
// log on a file of the same size in the same directory: writers append to
// a shared buffer and a leader writes the group's records with one write
// and one fdatasync. 1 and 16 threads; each figure in a process of its own
// (the kit is one per process), three rounds alternated, medians. Prints
// records/s, syncs per record, CPU per record, the ratios and the load
// average.
//   txlog_bench [seconds per round] [directory]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "group_log.h"
#include "child_run.h"
#include "txkit/log.h"
#include "txkit/restart.h"
#include "txkit/test.h"
#include "txkit/vol.h"

using Clock = std::chrono::steady_clock;

namespace {

constexpr size_t kRecord = 64;
std::atomic<long> g_syncs{0};

[[noreturn]] void Fail(const char* what, unsigned rc = 0) {
  std::fprintf(stderr, "txlog_bench: %s %s\n", what, rc ? encina_StatusToString(rc) : "");
  std::_Exit(2);
}

log_file_t OpenKitLog(const std::string& dir) {
  int mode = -1;
  unsigned rc;
  if ((rc = restart_Initialize((dir + "/restart:" + dir + "/restart.bak").c_str(), &mode))) Fail("restart", rc);
  if ((rc = vol_Init(nullptr, nullptr, 0, restart_WriteRestartData))) Fail("vol_Init", rc);
  const std::string disk = dir + "/disk";
  unsigned pages = 0;
  if ((rc = vol_InitializeDisk(disk.c_str(), 0, disk.c_str(), &pages))) Fail("disk", rc);
  vol_region_t region{disk.c_str(), 0, pages};
  vol_layout_t layout{1, &region};
  vol_id_t physical, logical;
  if ((rc = vol_CreatePhysicalVol("logVol", 2, &layout, &physical))) Fail("physical volume", rc);
  if ((rc = vol_CreateLogicalVol(physical, "logVol", &logical))) Fail("logical volume", rc);
  if ((rc = log_InitVol("logVol", dir.c_str()))) Fail("log volume", rc);
  if ((rc = log_CreateLogFile("logVol/logFile", 0))) Fail("log file", rc);
  log_file_t log;
  if ((rc = log_Open("logVol/logFile", 0, nullptr, &log))) Fail("log_Open", rc);
  return log;
}

struct Result {
  double perSecond, syncsPerRecord, cpuUsPerRecord;
};

// One measurement in this process: `threads` threads forcing records.
Result Measure(bool kit, int threads, double seconds, const std::string& dir) {
  log_file_t log = nullptr;
  std::unique_ptr<AppendLog> peer;
  if (kit)
    log = OpenKitLog(dir);
  else
    peer = std::make_unique<AppendLog>(dir + "/append.log", [] { ++g_syncs; });
  txkit_test_set_sync_hook([] { ++g_syncs; });
  g_syncs = 0;
  std::atomic<bool> stop{false};
  std::atomic<long> records{0};
  rusage before, after;
  getrusage(RUSAGE_SELF, &before);
  const auto start = Clock::now();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      char record[kRecord];
      std::memset(record, 'a' + t % 26, sizeof record);
      long n = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        std::memcpy(record, &n, sizeof n);
        if (kit) {
          log_lsn_t lsn;
          if (unsigned rc = log_WriteRecord(log, record, sizeof record, 1, LOG_WRITE_FORCE, &lsn)) Fail("write", rc);
        } else {
          peer->Force(record, sizeof record);
        }
        ++n;
      }
      records += n;
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (std::thread& t : pool) t.join();
  const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  getrusage(RUSAGE_SELF, &after);
  auto us = [](const timeval& tv) { return tv.tv_sec * 1e6 + tv.tv_usec; };
  const double cpu = us(after.ru_utime) - us(before.ru_utime) + us(after.ru_stime) - us(before.ru_stime);
  const double n = static_cast<double>(records.load());
  return {n / elapsed, g_syncs / n, cpu / n};
}

// Runs one measurement in a child process with a directory of its own.
Result InChild(bool kit, int threads, double seconds, const std::string& base) {
  char tmpl[4096];
  std::snprintf(tmpl, sizeof tmpl, "%s/txlog-bench-XXXXXX", base.c_str());
  if (!mkdtemp(tmpl)) Fail("mkdtemp");
  const Result r = RunInChild<Result>([&] { return Measure(kit, threads, seconds, tmpl); });
  std::system(("rm -rf " + std::string(tmpl)).c_str());
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  const std::string base = argc > 2 ? argv[2] : "/tmp";
  std::printf("forced %zu-byte records, %.1f s a round, three rounds, medians; load %s\n", kRecord, seconds,
              LoadAverage().c_str());
  for (int threads : {1, 16}) {
    std::vector<double> kitRate, peerRate, kitSyncs, peerSyncs, kitCpu, peerCpu;
    for (int round = 0; round < 3; ++round) {
      Result k = InChild(true, threads, seconds, base);
      Result p = InChild(false, threads, seconds, base);
      kitRate.push_back(k.perSecond), kitSyncs.push_back(k.syncsPerRecord), kitCpu.push_back(k.cpuUsPerRecord);
      peerRate.push_back(p.perSecond), peerSyncs.push_back(p.syncsPerRecord), peerCpu.push_back(p.cpuUsPerRecord);
    }
    std::printf(
        "%2d threads: kit %.0f records/s (%.3f syncs a record, %.1f us CPU), append log %.0f (%.3f, %.1f us): %.2fx\n",
        threads, Median(kitRate), Median(kitSyncs), Median(kitCpu), Median(peerRate), Median(peerSyncs),
        Median(peerCpu), Median(kitRate) / Median(peerRate));
  }
  std::printf("load %s\n", LoadAverage().c_str());
  return 0;
}
