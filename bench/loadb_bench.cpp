// The load balancer's choice: GetServerToExecOn for 100 components over 64
// servers, on 1 and 64 threads, each thread queueing one execution report
// (EnqueAgentInfo) per 8 choices, while a daemon-like thread drains the
// queue. Beside it, the peer: a std::shared_mutex over an unordered_map from
// class id to a pre-sorted vector of servers, with the same weighted pick
// and the same report queue. Both run with the request's input list (the
// "GXNoLB" look-up, the hop count read and written, as the pipeline calls
// the balancer) and without. Prints the ratios at 64 threads at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <shared_mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/ptr.h"
#include "gx/value.h"
#include "gx/weighted_random.h"
#include "load_balancer.h"
#include "rate_reporter.h"

namespace {

// Measures two server pickers through one template loop, BM_Choose, which takes the side to run as
// a type with static Choose and Report functions. Both sides sit behind process-wide singletons
// that the loop touches before timing starts, so building them stays out of the rates. Benchmark
// threads share those two objects, while the input list and the counters are local to a thread.
// main runs the registered benchmarks and then finds their rates by name, so the names in the
// registrations and in main must agree.
constexpr int kComponents = 100;
constexpr int kServers = 64;
constexpr int kChoicesPerReport = 8;
constexpr uint32_t kLoopback = 0x7F000001;

GUID Component(int n) {
  GUID id = GX_GUID(0x5A3E0060, 0x1111, 0x2222, 0x33, 0x44, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00);
  // Only the low eight bits of n reach the id, so two numbers are sure to give different ids only
  // while both lie within 0 to 255.
  id.Data4[7] = static_cast<uint8_t>(n);
  return id;
}

struct Product {
  GXPtr<IGXContext> context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<GXLoadB> lb = GXPtr<GXLoadB>::Adopt(new GXLoadB());
  GXPtr<IGXModuleGDS> gds = GXPtr<IGXModuleGDS>::Adopt(GXCreateModuleGDS());
  std::string dir;

  Product() {
    std::string pattern = (std::filesystem::temp_directory_path() / "loadb_bench_XXXXXX").string();
    dir = mkdtemp(pattern.data());
    const std::string instance = "SOFTWARE\\Brevanta\\Application Server\\4.0\\CCS0";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before its path is handed over below. The CCS0 in the section path is the name that
    // GXSetEngineIdentity receives.
    std::ofstream(dir + "/gx.conf") << "[" << instance << "]\n[" << instance << "\\ENG]\nMain = \"0\"\n[" << instance
                                    << "\\ENG\\0]\nHost = \"127.0.0.1\"\nPort = 9000\n";
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    GXSetEngineIdentity("CCS0", 0);
    lb->SetContext(context.get());
    lb->SetConfiguration(gds.get());
    lb->ConstructorInit();
    lb->SetDaemonRegistered(true);
    // Servers of different load, each running every component.
    for (int s = 1; s <= kServers; ++s) {
      auto figures = GXPtr<IGXValList>::Adopt(GXCreateValList());
      // Spreads the figures without random numbers, so each run sees the same servers: server 1
      // gets 37, server 3 gets 111 % 100 = 11. s also serves as the port, the one thing that tells
      // servers on the same address apart.
      GXSetValListInt(figures.get(), GX_LOADB_CPUFREE, (s * 37) % 100);
      GXSetValListInt(figures.get(), GX_LOADB_EXECREQS, s % 7);
      lb->AddServerInfo(kLoopback, static_cast<unsigned short>(s), figures.get());
    }
    for (int c = 0; c < kComponents; ++c)
      for (int s = 1; s <= kServers; ++s) {
        auto report = GXPtr<IGXValList>::Adopt(GXCreateValList());
        GXSetValListInt(report.get(), GX_LOADB_HOST, static_cast<int32_t>(kLoopback));
        GXSetValListInt(report.get(), GX_LOADB_PORT, s);
        GXSetValListInt(report.get(), GX_LOADB_GLOBAL, 1);
        GXSetValListInt(report.get(), GX_LOADB_CACHED, 0);
        // Times run from 10 to 59 and differ by component: server 20 gets 10 + 60 % 50 = 20 for
        // component 3, while component 0 has 10 everywhere.
        GXSetValListInt(report.get(), GX_LOADB_AVGTIME, 10 + (s * c) % 50);
        GUID id = Component(c);
        lb->AddAgentInfo(&id, report.get());
      }
  }
  ~Product() {
    lb->SetContext(nullptr);
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Product& TheProduct() {
  // Initialisation of a function-local static runs once even when several threads arrive together.
  // The object is never deleted, so the reference stays valid until the process ends.
  static Product* product = new Product();
  return *product;
}

// The peer: one reader-writer lock over the whole map.
struct PeerServer {
  uint32_t host;
  uint16_t port;
  // The lowest bit marks a server that may be chosen. It is set here and not changed afterwards,
  // so each server stays a candidate.
  std::atomic<uint16_t> state{1};
  uint32_t avg, max;
};
struct GuidHash {
  size_t operator()(const GUID& g) const {
    uint64_t w[2];
    std::memcpy(w, &g, sizeof w);
    // Folds both halves of the GUID into one word. Multiplying by an odd constant loses no bits,
    // so ids that differ only in the second half still hash from different words.
    return std::hash<uint64_t>()(w[0] ^ (w[1] * 0x9E3779B97F4A7C15ull));
  }
};
struct GuidEq {
  bool operator()(const GUID& a, const GUID& b) const { return std::memcmp(&a, &b, sizeof a) == 0; }
};
struct Peer {
  std::shared_mutex mutex;
  std::unordered_map<GUID, std::vector<PeerServer*>, GuidHash, GuidEq> table;
  // Owns the servers. The table holds plain pointers to them, which stay valid when this vector
  // grows because each server has its own allocation.
  std::vector<std::unique_ptr<PeerServer>> servers;
  std::mutex queueMutex;
  std::vector<RAVovevDataQ> queue;
  Peer() {
    for (int s = 1; s <= kServers; ++s)
      servers.push_back(std::unique_ptr<PeerServer>(
          new PeerServer{kLoopback, static_cast<uint16_t>(s), {1}, static_cast<uint32_t>(s), static_cast<uint32_t>(s)}));
    for (int c = 0; c < kComponents; ++c) {
      std::vector<PeerServer*>& list = table[Component(c)];
      for (auto& s : servers) list.push_back(s.get());
    }
  }
  // Picks under the shared lock, so choices on different threads can overlap. Returns false and
  // leaves the outputs untouched when the id is unknown or no server is available.
  bool Choose(const GUID& id, uint32_t* host, uint16_t* port, uint32_t* avg, uint32_t* max) {
    std::shared_lock<std::shared_mutex> hold(mutex);
    auto found = table.find(id);
    if (found == table.end()) return false;
    PeerServer* candidates[64];
    int n = 0;
    for (PeerServer* s : found->second) {
      if (!(s->state.load(std::memory_order_relaxed) & 1)) continue;
      candidates[n++] = s;
      // Stops at the array's size. Raising kServers above 64 would leave the later servers out of
      // the draw.
      if (n == 64) break;
    }
    if (!n) return false;
    // The draw is used as a position counted from 1, hence the subtraction: a result of 1 takes
    // the first server in the list.
    PeerServer* chosen = candidates[GXGenWeightedRandom(static_cast<uint32_t>(n)) - 1];
    *host = chosen->host;
    *port = chosen->port;
    *avg = chosen->avg;
    *max = chosen->max;
    return true;
  }
  void Push(const RAVovevDataQ& r) {
    std::lock_guard<std::mutex> hold(queueMutex);
    // A full queue drops the report instead of growing or blocking the chooser.
    if (queue.size() < GXLoadBReportQueue::kMaxQueued) queue.push_back(r);
  }
  void Drain() {
    // Declared before the lock, so it is destroyed after it: the mutex is released first and the
    // old reports are freed without holding up Push.
    std::vector<RAVovevDataQ> taken;
    std::lock_guard<std::mutex> hold(queueMutex);
    taken.swap(queue);
  }
};

Peer& ThePeer() {
  static Peer* peer = new Peer();
  return *peer;
}

// A thread that empties both queues as the daemon would, while the
// benchmark threads run.
class Drainer {
 public:
  Drainer() : m_thread([this] {
    while (!m_stop.load()) {
      TheProduct().lb->Queue().TakeAll();
      ThePeer().Drain();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }) {}
  ~Drainer() {
    m_stop = true;
    m_thread.join();
  }

 private:
  // Must stay declared before m_thread. Members are initialised in declaration order, and the
  // thread reads this flag as soon as it starts.
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

GXPtr<IGXValList> InputList() {
  auto list = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(list.get(), "AppLogic", "Bench");
  GXSetValListString(list.get(), "name", "value");
  return list;
}

// One choice as the pipeline asks for it, and one queued report, on each side.
struct ProductSide {
  static void Choose(const GUID& component, IGXValList* input, uint32_t* host, uint16_t* port, uint32_t* avg) {
    // The balancer receives a pointer to the id, so it gets a local copy and the caller's const id
    // is left alone.
    GUID id = component;
    unsigned long h = 0, a = 0, m = 0;
    unsigned short p = 0;
    char remote = 0;
    TheProduct().lb->GetServerToExecOn(&id, input, &h, &p, &remote, &a, &m);
    *host = static_cast<uint32_t>(h), *port = p, *avg = static_cast<uint32_t>(a);
  }
  static void Report(const GUID& component, uint32_t avg, uint32_t host, uint16_t port) {
    GUID id = component;
    TheProduct().lb->EnqueAgentInfo(&id, 0, avg, host, port);
  }
};

struct PeerSide {
  static void Choose(const GUID& id, IGXValList* input, uint32_t* host, uint16_t* port, uint32_t* avg) {
    if (input) {
      uint16_t type = 0;
      GXVALUE v{};
      // A list that carries this entry asks for no balancing, so the function returns with the
      // outputs as the caller set them.
      if (GXGetValList(input, GX_LOADB_NOLB, &type, &v) == GX_OK) return;
    }
    uint32_t max = 0;
    if (ThePeer().Choose(id, host, port, avg, &max) && input) {
      int32_t hops = 0;
      GXGetValListInt(input, GX_LOADB_HOPS, &hops);
      GXVALUE v{};
      // Counts this choice as one more hop: 2 read from the list goes back as 3.
      v.ulVal = static_cast<uint32_t>(hops + 1);
      GXSetValList(input, GX_LOADB_HOPS, GXVT_UI4, v);
    }
  }
  static void Report(const GUID& id, uint32_t avg, uint32_t host, uint16_t port) {
    ThePeer().Push({id, false, avg, host, port});
  }
};

template <class Side>
void BM_Choose(benchmark::State& state, bool withInput) {
  TheProduct();
  ThePeer();
  std::unique_ptr<Drainer> drainer;
  // One drainer serves the whole run, however many threads it has. It is destroyed, and its thread
  // joined, when thread 0 leaves this function, after its timed loop.
  if (state.thread_index() == 0) drainer = std::make_unique<Drainer>();
  GXPtr<IGXValList> input = withInput ? InputList() : GXPtr<IGXValList>();
  int c = state.thread_index() * 7;
  int n = 0;
  for (auto _ : state) {
    const GUID id = Component(c);
    if (++c == kComponents) c = 0;
    uint32_t host = 0, avg = 0;
    uint16_t port = 0;
    // Without this the count would grow over the whole run. The removal is timed too, but equally
    // for both sides.
    if (input) input->RemoveVal(GX_LOADB_HOPS);  // each request arrives without hops
    Side::Choose(id, input.get(), &host, &port, &avg);
    benchmark::DoNotOptimize(host);
    // The report carries the figures of the eighth choice; the seven before it go unreported.
    if (++n == kChoicesPerReport) {
      n = 0;
      Side::Report(id, avg, host, port);
    }
  }
  state.SetItemsProcessed(state.iterations());
}
void BM_LoadB(benchmark::State& state, bool withInput) { BM_Choose<ProductSide>(state, withInput); }
void BM_Peer(benchmark::State& state, bool withInput) { BM_Choose<PeerSide>(state, withInput); }

// UseRealTime bases the rate on wall time and adds "/real_time" to the benchmark's name, which
// main relies on when it looks up the results.
BENCHMARK_CAPTURE(BM_LoadB, bare, false)->Threads(1)->Threads(64)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer, bare, false)->Threads(1)->Threads(64)->UseRealTime();
BENCHMARK_CAPTURE(BM_LoadB, input, true)->Threads(1)->Threads(64)->UseRealTime();
BENCHMARK_CAPTURE(BM_Peer, input, true)->Threads(1)->Threads(64)->UseRealTime();

// `loadb_bench <product|peer> <count>`: one side alone on one thread, for callgrind.
int CountOneSide(const std::string& side, long count) {
  TheProduct();
  ThePeer();
  GXPtr<IGXValList> input = InputList();
  for (long i = 0; i < count; ++i) {
    const GUID id = Component(static_cast<int>(i % kComponents));
    uint32_t host = 0, avg = 0;
    uint16_t port = 0;
    input->RemoveVal(GX_LOADB_HOPS);
    // Any name other than "product" runs the peer. No drainer is started and no reports are
    // queued, so the counts cover choices and little else.
    if (side == "product") ProductSide::Choose(id, input.get(), &host, &port, &avg);
    else PeerSide::Choose(id, input.get(), &host, &port, &avg);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Checked before Google Benchmark sees the arguments. A first argument starting with a dash goes
  // on to the library, even when there are exactly two.
  if (argc == 3 && argv[1][0] != '-') return CountOneSide(argv[1], std::atol(argv[2]));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TheProduct();
  ThePeer();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto rate = [&](const std::string& name) {
    auto it = reporter.rates.find(name);
    // Google Benchmark adds "_median" to the name of that aggregate when runs are repeated.
    if (it == reporter.rates.end()) it = reporter.rates.find(name + "_median");
    // A benchmark that was filtered out counts as rate 0, and the ratio below then prints as 0.00
    // instead of dividing by zero.
    return it == reporter.rates.end() ? 0.0 : it->second;
  };
  for (const char* kind : {"bare", "input"})
    for (const char* threads : {"1", "64"}) {
      const std::string suffix = std::string("/real_time/threads:") + threads;
      const double ours = rate(std::string("BM_LoadB/") + kind + suffix);
      const double peer = rate(std::string("BM_Peer/") + kind + suffix);
      std::printf("%-5s %2s threads: GetServerToExecOn %.2fx the peer's rate%s\n", kind, threads,
                  peer > 0 ? ours / peer : 0.0, std::string(threads) == "64" ? " (target: at least 0.8x)" : "");
    }
  benchmark::Shutdown();
  return 0;
}
