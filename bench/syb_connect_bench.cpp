// The Sybase driver's connects on libgxct, in one run:
//   BM_Cached/sybase  a cached connection handed out and given back through
//                     the front end's connection wrapper (GetDriver asks the
//                     driver's CreateConn; the connection goes back to the
//                     cache at once), 1 and 16 threads, beside
//   BM_Cached/oracle  the same through the Oracle driver on libgxoci (the
//                     same cache kit)
//   BM_Connect/sybase CreateConn with flag 1 (connect, text size, USE) and
//                     its release (the connection closed), beside
//   BM_Connect/raw    ct_con_alloc, ct_connect, ct_options, USE, ct_close,
//                     ct_con_drop
// Read items_per_second as connects per second.
//   BM_Cached/<driver>/count 20,000 cached connects on one thread, a fixed
//                     count for callgrind: syb_instructions counts the
//                     instructions inside CachedConnect and divides by its calls
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data_conn.h"
#include "data_module.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "gxct_test.h"
#include "gxoci_test.h"
#include "orcl_module.h"
#include "syb_module.h"

namespace {

GXPtr<IGXValList> Props(const char* dsn, const char* db, const char* user, const char* password) {
  auto props = GXPtr<IGXValList>::Adopt(GXCreateValList());
  GXSetValListString(props.get(), "DSN", dsn);
  GXSetValListString(props.get(), "DB", db);
  GXSetValListString(props.get(), "USER", user);
  GXSetValListString(props.get(), "PSWD", password);
  return props;
}

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "syb_connect_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    std::filesystem::create_directories(dir + "/srv1");
    sqlite3* db = nullptr;
    sqlite3_open((dir + "/srv1/pubs.db").c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE t (a INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (gxct_add_login((dir + "/srv1").c_str(), "bench", "bench", "pubs") != CS_SUCCEED) abort();
    std::ofstream(dir + "/servers.conf") << "srv1 = " << dir << "/srv1\ndefault = srv1\n";
    setenv("GXCT_CONFIG", (dir + "/servers.conf").c_str(), 1);
    if (gxoci_test::add_user(dir + "/bench.db", "bench", "bench") != 0) abort();
    std::ofstream(dir + "/aliases.conf") << "bench = bench.db\n";
    setenv("GXOCI_CONFIG", (dir + "/aliases.conf").c_str(), 1);
    const std::string key = GX_GDS_SERVER_ROOT "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << key << "]\n";
    GXSetEngineIdentity("CCS0", 1);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    sybase = GXPtr<GXDSSYBModule>::Adopt(new GXDSSYBModule);
    sybase->Init(context.get());
    oracle = GXPtr<GXDSORCLModule>::Adopt(new GXDSORCLModule);
    oracle->Init(context.get());
    front = GXPtr<GXDataModule>::Adopt(new GXDataModule);
    sybaseProps = Props("bench", "srv1:pubs", "bench", "bench");
    oracleProps = Props("bench", "bench", "bench", "bench");
    if (cs_ctx_alloc(CS_VERSION_100, &raw) != CS_SUCCEED || ct_init(raw, CS_VERSION_100) != CS_SUCCEED) abort();
  }
  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXDSSYBModule> sybase;
  GXPtr<GXDSORCLModule> oracle;
  GXPtr<GXDataModule> front;
  GXPtr<IGXValList> sybaseProps, oracleProps;
  CS_CONTEXT* raw = nullptr;
};

Fixture& F() {
  static Fixture* f = new Fixture;
  return *f;
}

// One cached connect: a named, out-of-line function so that callgrind can
// collect inside it alone.
__attribute__((noinline)) bool CachedConnect(IGXDataConn* wrapper) {
  unsigned long driver = 0;
  const bool good = wrapper->GetDriver(&driver) == GX_OK;
  benchmark::DoNotOptimize(driver);
  return good;
}

void BM_Cached(benchmark::State& state) {
  Fixture& f = F();
  const bool sybase = state.range(0) != 0;
  // Each thread's own logical connection, as each request has its own.
  GXPtr<IGXDataConn> wrapper = GXPtr<IGXDataConn>::Adopt(
      sybase ? GXDataConn::Make(f.front.get(), f.sybase.get(), 32, f.sybaseProps.get())
             : GXDataConn::Make(f.front.get(), f.oracle.get(), 16, f.oracleProps.get()));
  unsigned long warm = 0;
  wrapper->GetDriver(&warm);  // the thread's first connect opens its connection
  for (auto _ : state) {
    if (!CachedConnect(wrapper.get())) {
      state.SkipWithError("GetDriver");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Cached)->Name("BM_Cached/sybase")->Arg(1)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(BM_Cached)->Name("BM_Cached/oracle")->Arg(0)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(BM_Cached)->Name("BM_Cached/sybase/count")->Arg(1)->Iterations(20000)->UseRealTime();
BENCHMARK(BM_Cached)->Name("BM_Cached/oracle/count")->Arg(0)->Iterations(20000)->UseRealTime();

void BM_ConnectDriver(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) {
    GXPtr<IGXDataConn> conn;
    if (f.sybase->CreateConn(0x1, 32, f.sybaseProps.get(), conn.put()) != GX_OK) {
      state.SkipWithError("CreateConn");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConnectDriver)->Name("BM_Connect/sybase")->UseRealTime()->MinTime(1.0);

void BM_ConnectRaw(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) {
    CS_CONNECTION* con = nullptr;
    CS_COMMAND* cmd = nullptr;
    CS_INT size = 0x7FFFFFFF, type = 0;
    bool good = ct_con_alloc(f.raw, &con) == CS_SUCCEED && ct_diag(con, CS_INIT, CS_UNUSED, CS_UNUSED, nullptr) == CS_SUCCEED &&
                ct_con_props(con, CS_SET, CS_USERNAME, const_cast<char*>("bench"), CS_NULLTERM, nullptr) == CS_SUCCEED &&
                ct_con_props(con, CS_SET, CS_PASSWORD, const_cast<char*>("bench"), CS_NULLTERM, nullptr) == CS_SUCCEED &&
                ct_connect(con, const_cast<char*>("srv1"), CS_NULLTERM) == CS_SUCCEED &&
                ct_options(con, CS_SET, CS_OPT_TEXTSIZE, &size, CS_UNUSED, nullptr) == CS_SUCCEED &&
                ct_cmd_alloc(con, &cmd) == CS_SUCCEED &&
                ct_command(cmd, CS_LANG_CMD, const_cast<char*>("USE pubs"), CS_NULLTERM, CS_UNUSED) == CS_SUCCEED &&
                ct_send(cmd) == CS_SUCCEED;
    while (good && ct_results(cmd, &type) == CS_SUCCEED) {
    }
    if (cmd) ct_cmd_drop(cmd);
    if (con) {
      ct_close(con, CS_UNUSED);
      ct_con_drop(con);
    }
    if (!good) {
      state.SkipWithError("connect");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConnectRaw)->Name("BM_Connect/raw")->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
