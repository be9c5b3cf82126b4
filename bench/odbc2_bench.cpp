// The JDBC-style ODBC driver on SQLite through unixODBC, in one run:
//   BM_Connect/cached  CreateConn + Release of a cached connection of this driver
//   BM_Connect/pooled  SQLDriverConnect + SQLDisconnect with unixODBC's pooling
// both on 16 threads. Read items_per_second as connects per second.
#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/eventmgr.h"
#include "gx/gds.h"
#include "gx/value.h"
#include "odbc2_module.h"
#include "odbc_pooled_connect.h"

namespace {

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "odbc2_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) abort();
    dir = pattern;
    std::ofstream(dir + "/odbcinst.ini") << "[ODBC]\nPooling = Yes\n\n[SQLite3]\nDriver = "
                                            "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\nCPTimeout = 120\n";
    std::ofstream(dir + "/odbc.ini") << "[books]\nDriver = SQLite3\nDatabase = " << dir << "/bench.db\n";
    setenv("ODBCSYSINI", dir.c_str(), 1);
    setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    const std::string key = GX_GDS_SERVER_ROOT "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << key << "]\n[" << key << "\\DAE2\\DRIVERS\\1]\n"
                                    << "LIBRARY = \"/usr/lib/x86_64-linux-gnu/libodbc.so.2\"\nNAME = \"ODBC\"\n";
    GXSetEngineIdentity("CCS0", 1);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    GXCreateEventMgr(events.put());
    context->SetObject("IID_IGXEventMgr", 0, 0, 0, events.get(), 0, 0, 0);
    driver = GXPtr<GXODBC2Module>::Adopt(new GXODBC2Module);
    if (driver->Init(context.get()) != GX_OK) abort();
    props = GXPtr<IGXValList>::Adopt(GXCreateValList());
    GXSetValListString(props.get(), "DSN", "books");
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string dir;
  GXPtr<IGXContext> context;
  GXPtr<IGXEventMgr> events;
  GXPtr<GXODBC2Module> driver;
  GXPtr<IGXValList> props;
};

Fixture& F() {
  static Fixture* f = [] {
    auto* made = new Fixture;  // outlives the benchmark threads; only its directory goes at the end
    static const std::string dir = made->dir;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(dir, ec);
    });
    return made;
  }();
  return *f;
}

void BM_ConnectCached(benchmark::State& state) {
  Fixture& f = F();
  for (auto _ : state) {
    IGXDBConnection* conn = nullptr;
    if (f.driver->CreateConn(0, 1, f.props.get(), &conn) != GX_OK) {
      state.SkipWithError("CreateConn");
      break;
    }
    conn->Release();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConnectCached)->Name("BM_Connect/cached")->Threads(16)->UseRealTime();

void BM_ConnectPooled(benchmark::State& state) {
  F();
  RunPooledConnects(state, "DSN=books");
}
BENCHMARK(BM_ConnectPooled)->Name("BM_Connect/pooled")->Threads(16)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
