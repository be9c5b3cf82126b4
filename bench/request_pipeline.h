// What the benchmarks that run requests in process share: an empty step
// list and the request manager module loaded from the build tree, as the
// engine loads it (GX_BUILD_DIR, else build/default).
#pragma once

#include <dlfcn.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gx/factory.h"
#include "gx/module.h"
#include "gx/object.h"
#include "gx/ptr.h"
#include "gx/reqmgr.h"
#include "gx/request_step.h"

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

