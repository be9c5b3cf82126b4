// Result cache: cache-hit Get on 1 and 16 threads, spread over 64 AppLogics
// of 16 cached results each. Every lookup is a hit, and every hit is offered
// to the engine's own event log (GXCreateEventLog) appending to a file in the
// temporary directory:
//   BM_CacheHitGet            the log at the engine's default level (LogLevel
//                             "WARNING", the engine's own facility always), as
//                             an engine runs: the hit's INFO record is not
//                             written;
//   BM_CacheHitGetLogged      the log at level INFO: every hit writes its
//                             record;
//   BM_CacheHitGetNoLog       a log that drops every record, to show what the
//                             log's check costs.
//
// Read items_per_second as hits per second over all threads (real time);
// the program ends with the 16/1 scaling of each, with the load average.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "gx/eventlog.h"
#include "gx/iids.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/reposit.h"
#include "gx/value.h"
#include "gx_reposit.h"
#include "rate_reporter.h"

namespace {

constexpr int kAppLogics = 64;
constexpr int kKeys = 16;

std::string& LogPath() {
  static std::string path;
  return path;
}

class DroppingLog final : public IGXEventLog {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXEventLog, this}});
  }
  unsigned long AddRef() override { return 1; }  // static lifetime
  unsigned long Release() override { return 1; }
  HRESULT Initialize() override { return GX_OK; }
  HRESULT SetSchedule(unsigned long, unsigned long) override { return GX_OK; }
  HRESULT WriteLog(long, unsigned long, const char*) override { return GX_OK; }
  HRESULT Flush() override { return GX_OK; }
};

GUID AppLogic(int n) {
  GUID id = GX_GUID(0x5EED0000u, 0x0001, 0x0002, 0, 0, 0, 0, 0, 0, 0, 0);
  id.Data1 |= static_cast<uint32_t>(n);
  return id;
}

GXPtr<IGXValList> Inputs(int key) {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListInt(list.get(), "item", key);
  GXSetValListString(list.get(), "region", "EU");
  GXSetValListString(list.get(), "unrelated", "not part of the key");
  return list;
}

// The engine's facility byte: its start, stop and address records are
// written whatever the level (the engine opens its log this way).
constexpr unsigned long kEngineFacility = 0x40;

// The file log; at INFO every hit is written, at the engine's default level
// (WARNING) none is. Both append to one file.
IGXEventLog* FileLog(long minSeverity) {
  static std::map<long, IGXEventLog*> logs;
  static std::mutex opening;
  std::lock_guard<std::mutex> hold(opening);
  IGXEventLog*& log = logs[minSeverity];
  if (log) return log;
  GXEventLogOptions options;
  options.path = (std::filesystem::temp_directory_path() / ("reposit_bench_" + std::to_string(getpid()) + ".log"))
                     .string();
  options.console = GXEventLogOptions::Console::Never;
  options.minSeverity = minSeverity;
  options.alwaysFacility = kEngineFacility;
  if (GXCreateEventLog(options, &log) != GX_OK) std::abort();
  if (LogPath().empty()) {
    // The path is set before the handler is registered, so that it is
    // still there when the handler runs.
    LogPath() = options.path;
    std::atexit([] { std::remove(LogPath().c_str()); });
  }
  return log;
}
IGXEventLog* LoggingEveryHit() { return FileLog(GX_SEV_INFO); }
IGXEventLog* DefaultLevel() { return FileLog(GX_SEV_WARNING); }

void TrimLog() {
  constexpr std::uintmax_t kMost = 256u << 20;
  std::error_code error;
  if (std::filesystem::file_size(LogPath(), error) > kMost && !error)
    std::filesystem::resize_file(LogPath(), 0, error);
}

// A filled cache for the whole program, one per log.
GXReposit* FilledCache(IGXEventLog* log) {
  static std::map<IGXEventLog*, GXReposit*> caches;
  GXReposit*& cache = caches[log];
  if (cache) return cache;
  cache = [log] {
    auto* c = new GXReposit(nullptr, nullptr);
    c->SetEventLog(log);
    for (int a = 0; a < kAppLogics; ++a) {
      const GUID id = AppLogic(a);
      for (int k = 0; k < kKeys; ++k) {
        auto output = GXPtr<IGXValList>::Adopt(GXCreateValList());
        GXSetValListString(output.get(), GX_REPOSIT_PERSIST, "item=0-100,region=EU|US");
        GXSetValListInt(output.get(), GX_REPOSIT_PERSIST_TIMEOUT, 3600);
        GXSetValListInt(output.get(), GX_REPOSIT_PERSIST_CACHESIZE, kKeys);
        char added = 0;
        c->Add(&id, Inputs(k).get(), output.get(), &added);
        if (!added) std::abort();
      }
    }
    return c;
  }();
  return cache;
}

void HitGets(benchmark::State& state, IGXEventLog* log) {
  static std::mutex filling;
  GXReposit* cache;
  {
    std::lock_guard<std::mutex> hold(filling);
    cache = FilledCache(log);
  }
  std::vector<GXPtr<IGXValList>> inputs;
  for (int k = 0; k < kKeys; ++k) inputs.push_back(Inputs(k));
  std::vector<GUID> ids;
  for (int a = 0; a < kAppLogics; ++a) ids.push_back(AppLogic(a));

  // The file is emptied now and then, as rotation would, so that a run at
  // millions of records a second does not fill the disk.
  const bool trims = state.thread_index() == 0 && log == LoggingEveryHit();
  unsigned long i = static_cast<unsigned long>(state.thread_index()) * 977;
  for (auto _ : state) {
    ++i;
    if (trims && (i & 0xFFFF) == 0) TrimLog();
    IGXObject* out = nullptr;
    char hit = 0;
    cache->Get(&ids[i % kAppLogics], inputs[(i / kAppLogics) % kKeys].get(), &out, &hit);
    if (!hit) {
      state.SkipWithError("a lookup missed");
      break;
    }
    out->Release();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_CacheHitGet(benchmark::State& state) { HitGets(state, DefaultLevel()); }
void BM_CacheHitGetLogged(benchmark::State& state) { HitGets(state, LoggingEveryHit()); }
void BM_CacheHitGetNoLog(benchmark::State& state) {
  static DroppingLog dropping;
  HitGets(state, &dropping);
}
BENCHMARK(BM_CacheHitGet)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CacheHitGetLogged)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_CacheHitGetNoLog)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);

std::string LoadAverage() {
  std::string load;
  std::ifstream("/proc/loadavg") >> load;
  return load.empty() ? "unknown" : load;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Run names carry the options between the name and the thread count
  // ("BM_CacheHitGet/min_time:2.000/real_time/threads:16").
  auto find = [](const std::map<std::string, double>& figures, const char* name, int threads) {
    const std::string head = std::string(name) + "/", tail = "/threads:" + std::to_string(threads);
    for (const auto& [run, figure] : figures)
      if (run.rfind(head, 0) == 0 && run.size() >= tail.size() &&
          run.compare(run.size() - tail.size(), tail.size(), tail) == 0)
        return figure;
    return 0.0;
  };
  auto rate = [&](const char* name, int threads) { return find(reporter.rates, name, threads); };
  auto perCpu = [&](const char* name, int threads) { return find(reporter.perCpuSecond, name, threads); };
  std::printf("\n");
  for (const char* name : {"BM_CacheHitGet", "BM_CacheHitGetLogged", "BM_CacheHitGetNoLog"}) {
    if (rate(name, 1) <= 0 || rate(name, 16) <= 0) continue;
    std::printf("%-20s 1 thread %10.0f hits/s, 16 threads %10.0f hits/s: 16/1 scaling %.2fx (CPU time per hit on "
                "16 threads: %.2fx that on 1)\n",
                name, rate(name, 1), rate(name, 16), rate(name, 16) / rate(name, 1),
                perCpu(name, 1) / perCpu(name, 16));
  }
  std::printf("load average at the end: %s (%u processors)\n", LoadAverage().c_str(),
              std::thread::hardware_concurrency());
  benchmark::Shutdown();
  return 0;
}
