// The JDBC-style Oracle driver's cached connects, in one run, on 1 and 16
// threads (items_per_second: connects per second):
//   BM_Connect/cached  CreateConn + Release through libdataaccess2: the front
//                      end asks the driver, which hands out a free cached
//                      connection with auto-commit sent on again (ocon), and
//                      gives it back
//   BM_Connect/pool    a minimal pool of libgxoci logins: a mutex, a vector,
//                      ocon at each hand-out
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "data2_module.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "gxoci_test.h"
#include "orcl2_module.h"
#include "orcl2_test_support.h"

namespace {

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orcl2_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    if (gxoci_test::add_user(dir + "/bench.db", "bench", "bench") != 0) abort();
    std::ofstream(dir + "/aliases.conf") << "bench = bench.db\n";
    setenv("GXOCI_CONFIG", (dir + "/aliases.conf").c_str(), 1);
    const std::string key = GX_GDS_SERVER_ROOT "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << key << "]\n[" << key << "\\DAE2\\DRIVERS\\16]\nGUID = \""
                                    << orcl2test::kOrcl2ClassId << "\"\nENABLE = 1\nPRIORITY = 1\n"
                                    << "[" << key << "\\DAE2\\ORACLE_OCI]\n";
    GXSetEngineIdentity("CCS0", 1);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    front->Init(context.get());
    // The first logon (its password check is slow on purpose) before any pass.
    auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    for (const char* name : {"DSN", "DB", "USER", "PSWD"}) GXSetValListString(props.get(), name, "bench");
    GXPtr<IGXDBConnection> conn;
    if (front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, props.get(), conn.put()) != GX_OK) abort();
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<orcl2test::Orcl2Binder> binder = GXPtr<orcl2test::Orcl2Binder>::Adopt(new orcl2test::Orcl2Binder);
  GXPtr<GXData2Module> front;
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_Cached(benchmark::State& state) {
  Fixture& f = F();
  // Each thread's own properties, as each request has its own.
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  for (const char* name : {"DSN", "DB", "USER", "PSWD"}) GXSetValListString(props.get(), name, "bench");
  for (auto _ : state) {
    GXPtr<IGXDBConnection> conn;
    if (f.front->CreateConn(0, GX_JDBC_DRIVER_ORACLE_OCI, props.get(), conn.put()) != GX_OK) {
      state.SkipWithError("CreateConn");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Cached)->Name("BM_Connect/cached")->Threads(1)->Threads(16)->UseRealTime();

// The peer: logins kept in a vector under a mutex, ocon at each hand-out.
struct Login {
  lda_def lda{};
  hda_def hda{};
};
struct Pool {
  std::mutex mutex;
  std::vector<Login*> free;
  ~Pool() {
    for (Login* login : free) {
      ologof(&login->lda);
      delete login;
    }
  }
  Login* Take() {
    Login* login = nullptr;
    {
      std::lock_guard hold(mutex);
      if (!free.empty()) {
        login = free.back();
        free.pop_back();
      }
    }
    if (!login) {
      login = new Login;  // a new logon only while fewer are free than threads ask
      if (olog(&login->lda, &login->hda, "bench", -1, "bench", -1, "bench", -1, 0) != 0) abort();
    }
    ocon(&login->lda);
    return login;
  }
  void Give(Login* login) {
    std::lock_guard hold(mutex);
    free.push_back(login);
  }
};

void BM_Pool(benchmark::State& state) {
  F();
  static Pool pool;
  for (auto _ : state) pool.Give(pool.Take());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pool)->Name("BM_Connect/pool")->Threads(1)->Threads(16)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
