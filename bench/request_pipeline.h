// What the benchmarks that run requests in process share: an empty step
// list and the request manager module loaded from the build tree, as the
// engine loads it (GX_BUILD_DIR, else build/default).
#pragma once

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "gx/context_functions.h"
#include "gx/factory.h"
#include "gx/module.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/reqmgr.h"
#include "gx/reqremote.h"
#include "gx/request.h"
#include "gx/request_step.h"
#include "gx/value.h"

// A step that does nothing and ends the list; not counted (it lives as
// long as the benchmark).
class NoOpStep final : public IGXRequestStep {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXRequestStep, this}});
  }
  unsigned long AddRef() override { return 2; }
  unsigned long Release() override { return 1; }
  HRESULT ExecStep(IGXRequest*) override { return GX_OK; }
  HRESULT NextStep(IGXRequest*, IGXRequestStep** next) override {
    *next = nullptr;
    return GX_OK;
  }
  HRESULT NextStepInit(IGXRequestStep*) override { return GX_OK; }
};

// libreqmanager's module object, or empty when the library is not found.
inline GXPtr<IGXModule> LoadRequestManager() {
  const char* build = getenv("GX_BUILD_DIR");
  const std::string path = std::string(build ? build : "build/default") + "/lib/libreqmanager.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return {};
  using Get = HRESULT (*)(const GUID&, const GUID&, void**);
  auto get = reinterpret_cast<Get>(dlsym(library, "DllGetClassObject"));
  GXPtr<IClassFactory> factory;
  if (!get || get(CLSID_GXModuleReq_Basic, IID_IClassFactory, factory.put_void()) != GX_OK) return {};
  GXPtr<IGXModule> module;
  factory->CreateInstance(nullptr, IID_IGXModule, module.put_void());
  return module;
}

// The request manager module initialised on `context`, with its default
// manager started, as an engine starts it; exits with status 3 when the
// library is not found.
inline GXPtr<IGXModule> StartRequestManager(IGXContext* context) {
  GXPtr<IGXModule> requests = LoadRequestManager();
  if (!requests) {
    std::fprintf(stderr, "libreqmanager.so not found (set GX_BUILD_DIR)\n");
    _exit(3);
  }
  requests->Init(context);
  GXPtr<IGXRequestMgr> local;
  GXContextGetObject(context, GX_REQUESTMGR_NAME, IID_IGXRequestMgr, local.put_void());
  if (local) local->Startup();
  return requests;
}

// Calls a second of `call` on `callers` threads for `seconds`.
template <class Call>
inline double Rate(int callers, double seconds, Call call) {
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0}, failures{0};
  std::vector<std::thread> threads;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < callers; ++i)
    threads.emplace_back([&] {
      long mine = 0, bad = 0;
      while (!stop.load(std::memory_order_relaxed)) {
        if (call()) ++mine;
        else ++bad;
      }
      calls += mine;
      failures += bad;
    });
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  stop = true;
  for (auto& t : threads) t.join();
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failures) std::fprintf(stderr, "%ld calls failed\n", failures.load());
  return calls / elapsed;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// One no-op remote request through a proxy manager for a peer engine, with
// the benchmarks' one-entry input list, sent and waited for by the caller
// (SendAndWait): whether it ended done.
inline bool RemoteRequestWaited(IGXRequestMgr* manager, const GUID& classId) {
  auto input = GXPtr<IGXValList>::Adopt(GXCreateValList()), output = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(input.get(), "bench", "x");
  GXPtr<IGXRequestAdmin> proxy;
  if (!manager ||
      manager->NewRequest(classId, 0, 0, nullptr, input.get(), output.get(), nullptr, 0, 0, proxy.put()) != GX_OK)
    return false;
  unsigned long status = 0;
  GXPtr<IGXRequestWait> wait = proxy.as<IGXRequestWait>(IID_IGXRequestWait);
  const bool done = wait && wait->SendAndWait(&status) == GX_OK && status == GXREQ_END_DONE;
  proxy->Kill(0);
  return done;
}

// One side alone (`product|peer <count> [callers]`), for a profiler: `count`
// calls shared out over `callers` threads; prints how many succeeded. The
// exit status: 0 when all did.
template <class Call>
inline int RunAlone(const char* side, long count, int callers, Call call) {
  if (callers < 1) callers = 1;
  std::atomic<long> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < callers; ++i)
    threads.emplace_back([&, i] {
      long mine = 0;
      for (long n = i; n < count; n += callers) mine += call() ? 1 : 0;
      ok += mine;
    });
  for (auto& t : threads) t.join();
  std::printf("%s: %ld of %ld calls on %d callers\n", side, ok.load(), count, callers);
  return ok == count ? 0 : 1;
}

// The product beside its peer in one run: for each caller count, `rounds`
// rounds a side of `seconds` each, alternating; prints the medians of calls
// a second and their ratio, one line a caller count.
template <class Product, class Peer>
inline void SideBySide(const char* productName, const char* peerName, std::initializer_list<int> callerCounts,
                       double seconds, int rounds, Product product, Peer peer) {
  double load[3] = {};
  getloadavg(load, 3);
  std::printf("load average %.1f; %.1f s a round, %d rounds a side, alternating\n", load[0], seconds, rounds);
  std::printf("%-8s %22s %22s %8s\n", "callers", productName, peerName, "ratio");
  for (int callers : callerCounts) {
    std::vector<double> products, peers;
    for (int round = 0; round < rounds; ++round) {
      products.push_back(Rate(callers, seconds, product));
      peers.push_back(Rate(callers, seconds, peer));
    }
    const double p = Median(products), q = Median(peers);
    std::printf("%-8d %22.0f %22.0f %8.2f\n", callers, p, q, p / q);
    std::fflush(stdout);
  }
}

// Whether the arguments ask for one side alone: `product|peer <count>
// [callers]`; sets which side, the count and the callers (1 by default).
inline bool AloneArguments(int argc, char** argv, bool* product, long* count, int* callers) {
  if (argc < 3 || argc > 4) return false;
  const std::string side = argv[1];
  if (side != "product" && side != "peer") return false;
  *product = side == "product";
  *count = std::atol(argv[2]);
  *callers = argc == 4 ? std::atoi(argv[3]) : 1;
  return true;
}

