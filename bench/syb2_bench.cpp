// The JDBC-style Sybase driver's cached connects on libgxct, in one run, on
// 1 and 16 threads (items_per_second: connects per second):
//   BM_Connect/cached  CreateConn + Release through libdataaccess2: the front
//                      end asks the driver, which hands out a free cached
//                      connection reset with "rollback tran", and gives it
//                      back
//   BM_Connect/pool    a minimal pool of libgxct connections: a mutex, a
//                      vector, the same "rollback tran" at each hand-out
// and BM_Connect/<side>/count: 20,000 of each on one thread, a fixed count
// for callgrind (--toggle-collect='*ConnectPass*' counts the passes alone).
#include <benchmark/benchmark.h>
#include <ctpublic.h>

#include <mutex>
#include <string>
#include <vector>

#include "data2_module.h"
#include "driver_bench_setup.h"
#include "syb2_test_support.h"

namespace {

struct Fixture {
  Fixture() {
    benchsetup::MakeCtServer(dir);
    benchsetup::StartContext(dir,
                             benchsetup::Section("DAE2\\DRIVERS\\32") + "GUID = \"" + syb2test::kSyb2ClassId +
                                 "\"\nENABLE = 1\nPRIORITY = 1\n" + benchsetup::Section("DAE2\\SYBASE_CTLIB"),
                             &context, &events);
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    front = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    front->Init(context.get());
    // The first login (its password check is slow on purpose) before any pass.
    GXPtr<IGXDBConnection> conn;
    if (front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, Props().get(), conn.put()) != GX_OK) abort();
    if (cs_ctx_alloc(CS_VERSION_100, &raw) != CS_SUCCEED || ct_init(raw, CS_VERSION_100) != CS_SUCCEED) abort();
  }
  ~Fixture() { benchsetup::RemoveDir(dir); }
  // The bench's login, as each request's own list.
  static GXPtr<IGXValList> Props() {
    return benchsetup::Props({{"DSN", "bench"}, {"DB", "srv1:pubs"}, {"USER", "bench"}, {"PSWD", "bench"}});
  }
  std::string dir = benchsetup::MakeDir("syb2_bench");
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<syb2test::Syb2Binder> binder = GXPtr<syb2test::Syb2Binder>::Adopt(new syb2test::Syb2Binder);
  GXPtr<GXData2Module> front;
  CS_CONTEXT* raw = nullptr;  // the pool's
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_Cached(benchmark::State& state) {
  Fixture& f = F();
  // Each thread's own properties, as each request has its own.
  GXPtr<IGXValList> props = Fixture::Props();
  benchsetup::RunConnects(state, [&] {
    GXPtr<IGXDBConnection> conn;
    return f.front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, props.get(), conn.put()) == GX_OK;
  });
}
BENCHMARK(BM_Cached)->Name("BM_Connect/cached")->Threads(1)->Threads(16)->UseRealTime();

// One language command run to the end of its results.
bool RunText(CS_COMMAND* cmd, const char* text) {
  if (ct_command(cmd, CS_LANG_CMD, const_cast<char*>(text), CS_NULLTERM, CS_UNUSED) != CS_SUCCEED ||
      ct_send(cmd) != CS_SUCCEED)
    return false;
  CS_INT type = 0;
  CS_RETCODE rc;
  bool ok = true;
  while ((rc = ct_results(cmd, &type)) == CS_SUCCEED) ok = ok && type != CS_CMD_FAIL;
  return ok && rc == CS_END_RESULTS;
}

// The peer: connections kept in a vector under a mutex, "rollback tran" at
// each hand-out.
struct Pool {
  struct Conn {
    CS_CONNECTION* con = nullptr;
    CS_COMMAND* cmd = nullptr;
  };
  std::mutex mutex;
  std::vector<Conn> free;
  Conn Take(CS_CONTEXT* ctx) {
    Conn c;
    {
      std::lock_guard hold(mutex);
      if (!free.empty()) {
        c = free.back();
        free.pop_back();
      }
    }
    if (!c.con) {  // a new connection only while fewer are free than threads ask
      if (ct_con_alloc(ctx, &c.con) != CS_SUCCEED) abort();
      ct_con_props(c.con, CS_SET, CS_USERNAME, const_cast<char*>("bench"), CS_NULLTERM, nullptr);
      ct_con_props(c.con, CS_SET, CS_PASSWORD, const_cast<char*>("bench"), CS_NULLTERM, nullptr);
      if (ct_connect(c.con, const_cast<char*>("srv1"), CS_NULLTERM) != CS_SUCCEED) abort();
      if (ct_cmd_alloc(c.con, &c.cmd) != CS_SUCCEED || !RunText(c.cmd, "USE pubs")) abort();
    }
    if (!RunText(c.cmd, "rollback tran")) abort();
    return c;
  }
  void Give(Conn c) {
    std::lock_guard hold(mutex);
    free.push_back(c);
  }
};

void BM_Pool(benchmark::State& state) {
  Fixture& f = F();
  static Pool pool;
  for (auto _ : state) pool.Give(pool.Take(f.raw));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Pool)->Name("BM_Connect/pool")->Threads(1)->Threads(16)->UseRealTime();

constexpr int kCountedConnects = 20000;

__attribute__((noinline)) bool CachedConnectPass(IGXData2Module* front, IGXValList* props) {
  for (int i = 0; i < kCountedConnects; ++i) {
    GXPtr<IGXDBConnection> conn;
    if (front->CreateConn(0, GX_JDBC_DRIVER_SYBASE_CTLIB, props, conn.put()) != GX_OK) return false;
  }
  return true;
}

__attribute__((noinline)) void PoolConnectPass(Pool& pool, CS_CONTEXT* ctx) {
  for (int i = 0; i < kCountedConnects; ++i) pool.Give(pool.Take(ctx));
}

void BM_CachedCount(benchmark::State& state) {
  Fixture& f = F();
  GXPtr<IGXValList> props = Fixture::Props();
  for (auto _ : state)
    if (!CachedConnectPass(f.front.get(), props.get())) state.SkipWithError("CreateConn");
  state.SetItemsProcessed(state.iterations() * kCountedConnects);
}
BENCHMARK(BM_CachedCount)->Name("BM_Connect/cached/count")->Iterations(1)->UseRealTime();

void BM_PoolCount(benchmark::State& state) {
  Fixture& f = F();
  static Pool pool;
  pool.Give(pool.Take(f.raw));  // its connection made before the pass
  for (auto _ : state) PoolConnectPass(pool, f.raw);
  state.SetItemsProcessed(state.iterations() * kCountedConnects);
}
BENCHMARK(BM_PoolCount)->Name("BM_Connect/pool/count")->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
