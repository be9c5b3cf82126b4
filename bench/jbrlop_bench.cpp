// jbrlop_bench: a reserve and return round trip, from 1 and 8 engine
// threads (made here, not by the VM), on a pool of the engine's pool manager
// whose policy is a Java object (made from Java through libjbrlop's
// createObjectPoolnative); beside it, in the same run and on the same
// manager, a pool whose policy is a native object doing the same work
// (every object fits, an empty hint, objects made on demand, never dirty).
// Round trips a second, medians of five rounds alternating, the ratio, and
// the Java calls a round trip.
//
//   jbrlop_bench [seconds per round]
//   jbrlop_bench product|peer <count> [callers]   one side alone, for callgrind
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_vm.h"
#include "gx/engine_identity.h"
#include "gx/eventlog.h"
#include "gx/gds.h"
#include "gx/thread.h"
#include "jxhelper.h"
#include "pool_bench_object.h"
#include "pool_manager.h"
#include "request_pipeline.h"

namespace {


// The peer's policy: the Java policy's work in C++.
class NativePolicy final : public IGXObjectEvaluation {
 public:
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXObjectEvaluation, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT MatchObject(const char*, IGXObject*, IGXPoolObject* object, char* match) override {
    *match = object != nullptr;
    return GX_OK;
  }
  HRESULT StealObject(const char*, IGXObject*, IGXPoolObject*, char* allowed) override {
    *allowed = 0;
    return GX_OK;
  }
  HRESULT GetHint(const char*, IGXObject*, char* hint, unsigned long) override {
    hint[0] = 0;
    return GX_OK;
  }
  HRESULT CreateObject(const char*, IGXObject*, IGXPoolObject** out) override {
    *out = new BenchObject();
    return GX_OK;
  }
  HRESULT InitObject(const char*, IGXObject*, IGXPoolObject* object) override {
    return object ? GX_OK : GXE_NOTAVAILABLE;
  }
  HRESULT UninitObject(const char*, IGXPoolObject*) override { return GX_OK; }
  HRESULT ReleaseObject(const char*, IGXPoolObject*, unsigned long) override { return GX_OK; }

 private:
  ~NativePolicy() = default;
  GXBasic m_ref;
};

bool RoundTrip(IGXObjectPool* pool) {
  GXPtr<IGXPoolObject> object;
  if (pool->ReserveObject(nullptr, object.put()) != GX_OK || !object) return false;
  return pool->ReturnObject(object.get()) == GX_OK;
}

long JavaCalls(JNIEnv* env, jclass bench) {
  return static_cast<long>(env->CallStaticLongMethod(bench, env->GetStaticMethodID(bench, "calls", "()J")));
}

}  // namespace

int main(int argc, char** argv) {
  JNIEnv* env = BenchStartVm("jbrlop_bench", GX_BENCH_CLASS_PATH, GX_BENCH_LIBRARY_PATH);
  if (!env) return 1;
  const std::string dir = (std::filesystem::temp_directory_path() / ("jbrlop_bench_" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(dir);
  {
    std::ofstream conf(dir + "/gx.conf");
    for (const char* pool : {"J", "N"})
      conf << "[" GX_GDS_SERVER_ROOT "\\CCS0\\POOLS\\" << pool
           << "]\nMaxPoolSize = 16\nSteadyPoolSize = 0\nMaxWait = 0\nUnusedMaxLife = 3600\n"
              "MonitorInterval = 3600\nDebugLevel = 0\n";
  }
  GXGDSSetConfigFile((dir + "/gx.conf").c_str());
  GXSetEngineIdentity("CCS0", 0);
  auto context = GXPtr<IGXContext>::Adopt(GXCreateContext());
  GXPtr<IGXModuleThread> threads;
  GXCreateModuleThread(threads.put());
  auto log = GXPtr<GXEventLogCapture>::Adopt(new GXEventLogCapture());
  context->SetObject("IID_IGXModuleThread", 0, 0, 0, threads.get(), 0, 0, 0);
  context->SetObject("IID_IGXEventLog", 0, 0, 0, log.get(), 0, 0, 0);
  auto manager = GXPtr<PoolManager>::Adopt(new PoolManager());
  manager->Init(context.get());

  // The Java side: the manager as Java sees it (the store), and the pool
  // with the Java policy made from Java.
  int status = 1;
  {
    GXJvmCallScope scope(env, 64);
    jobject store = GXJvmRef(GXJavaConstructorCOM("com/tavoware/rlop/ObjectPoolManager",
                                                  static_cast<IGXObjectPoolManager*>(manager.get())));
    jclass bench = env->FindClass("gxbench/JbrlopBench");
    jobject policy = bench ? env->NewObject(bench, env->GetMethodID(bench, "<init>", "()V")) : nullptr;
    if (!store || !policy) {
      std::fprintf(stderr, "jbrlop_bench: the Java classes are missing\n");
      env->ExceptionClear();
      return 1;
    }
    jclass managerClass = env->GetObjectClass(store);
    env->CallIntMethod(store, env->GetMethodID(managerClass, "initnative", "(Lcom/tavoware/types/COM;)I"), nullptr);
    jobject javaPool = env->CallObjectMethod(
        store,
        env->GetMethodID(managerClass, "createObjectPoolnative",
                         "(Ljava/lang/String;Ljava/lang/String;Lcom/tavoware/IJavaObjectEvaluation;)"
                         "Lcom/tavoware/rlop/ObjectPool;"),
        env->NewStringUTF("J"), nullptr, policy);
    GXPtr<IGXObjectPool> java, native;
    manager->GetObjectPool("J", java.put());
    auto nativePolicy = GXPtr<NativePolicy>::Adopt(new NativePolicy());
    manager->CreateObjectPool("N", nullptr, nativePolicy.get(), nullptr, native.put());
    if (env->ExceptionCheck() || !javaPool || !java || !native) {
      env->ExceptionDescribe();
      std::fprintf(stderr, "jbrlop_bench: the pools were not made\n");
      return 1;
    }
    auto product = [&] { return RoundTrip(java.get()); };
    auto peer = [&] { return RoundTrip(native.get()); };
    bool alone = true;
    long count = 0;
    int callers = 1;
    if (AloneArguments(argc, argv, &alone, &count, &callers)) {
      status = alone ? RunAlone(argv[1], count, callers, product) : RunAlone(argv[1], count, callers, peer);
    } else {
      SideBySide("Java policy/s", "native policy/s", {1, 8}, argc > 1 ? std::atof(argv[1]) : 0.5, 5, product, peer);
      const long before = JavaCalls(env, bench);
      const int rounds = 10000;
      for (int i = 0; i < rounds; ++i) RoundTrip(java.get());
      std::printf("Java calls a round trip: %.1f\n", static_cast<double>(JavaCalls(env, bench) - before) / rounds);
      status = 0;
    }
    env->CallIntMethod(javaPool, env->GetMethodID(env->GetObjectClass(javaPool), "COMClear", "()I"));
    env->CallIntMethod(store, env->GetMethodID(managerClass, "COMClear", "()I"));
    env->ExceptionClear();
  }
  manager->Uninit(context.get());
  manager.reset();
  context.reset();
  GXGDSSetConfigFile(nullptr);
  std::filesystem::remove_all(dir);
  return status;
}
