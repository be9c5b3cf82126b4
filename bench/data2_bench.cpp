// The cycle a request makes through the JDBC-style front end over the
// scripted fake driver: CreateConn, CreateStatement, ExecuteQuery, ten Next
// with two getters each, the statement's and the connection's Close; beside
// the same calls on the fake driver's own objects, on 1 and 16 threads in one
// run. The front end runs as an engine starts it: a configuration file with
// the driver's entry, a context with a binder that makes the fake driver, Init.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "data2_module.h"
#include "fake_driver_module.h"
#include "gx/binder.h"
#include "gx/context_functions.h"
#include "gx/engine_identity.h"
#include "gx/gds.h"
#include "gx/object.h"

namespace {

constexpr const char* kQuery = "SELECT * FROM t";
constexpr int kRows = 10;

// Makes the fake driver for the front end's LoadDAD.
class BenchBinder final : public IGXBinder {
 public:
  explicit BenchBinder(std::shared_ptr<GXFakeDriverLog> log) : m_log(std::move(log)) {}
  HRESULT QueryInterface(const GUID& iid, void** out) override {
    return GXQueryTable(iid, out, {{&IID_IUnknown, this}, {&IID_IGXObject, this}, {&IID_IGXBinder, this}});
  }
  GX_REFCOUNTED_IMPL(m_ref)
  HRESULT Bind(const GUID&, unsigned long, unsigned long, IGXObject*, IGXObject** out) override {
    *out = static_cast<IGXData2Module*>(new GXFakeData2Driver(nullptr, m_log));
    return GX_OK;
  }
  HRESULT BindData(const GUID&, unsigned long, unsigned long, unsigned long, IGXObject*, unsigned char**,
                   unsigned long*) override {
    return GXE_NOTAVAILABLE;
  }

 private:
  GXBasic m_ref;
  std::shared_ptr<GXFakeDriverLog> m_log;
};

struct Setup {
  std::string dir;
  std::shared_ptr<GXFakeDriverLog> log = std::make_shared<GXFakeDriverLog>();
  GXPtr<IGXContext> context;
  GXPtr<GXData2Module> frontEnd;
  GXPtr<IGXData2Module> driver;  // the peer's, made directly

  Setup() {
    log->activity->tables[kQuery] = GXFakeTable::Numbered(1000);
    std::string pattern = (std::filesystem::temp_directory_path() / "data2_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    const std::string instance = std::string(GX_GDS_SERVER_ROOT) + "\\CCS0";
    std::ofstream(dir + "/gx.conf") << "[" << instance << "]\n[" << instance << "\\DAE2\\DRIVERS\\1]\n"
                                    << "GUID = \"" << kTestJDBCDriverText << "\"\nNAME = \"ODBC\"\nPRIORITY = 1\n";
    GXSetEngineIdentity("CCS0", 1);
    GXGDSSetConfigFile((dir + "/gx.conf").c_str());
    context = GXPtr<IGXContext>::Adopt(GXCreateContext());
    auto binder = GXPtr<BenchBinder>::Adopt(new BenchBinder(log));
    context->SetObject(GX_BINDER_NAME, 0, 0, 0, binder.get(), 0, 0, 0);
    frontEnd = GXPtr<GXData2Module>::Adopt(new GXData2Module);
    frontEnd->Init(context.get());
    driver = GXPtr<IGXData2Module>::Adopt(new GXFakeData2Driver(nullptr, log));
    driver->Init(context.get());
  }
  ~Setup() {
    driver->Uninit(context.get());
    frontEnd->Uninit(context.get());
    GXGDSSetConfigFile(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Setup& TheSetup() {
  static Setup setup;
  return setup;
}

// One request's cycle on `module`'s connections.
bool Cycle(IGXData2Module* module) {
  GXPtr<IGXDBConnection> conn;
  if (module->CreateConn(0, GX_JDBC_DRIVER_ODBC, nullptr, conn.put()) != GX_OK) return false;
  GXPtr<IGXDBStatement> statement;
  if (conn->CreateStatement(GX_JDBC_TYPE_FORWARD_ONLY, GX_JDBC_CONCUR_READ_ONLY, statement.put()) != GX_OK)
    return false;
  GXPtr<IGXDBResultSet> rs;
  if (statement->ExecuteQuery(kQuery, rs.put()) != GX_OK) return false;
  char text[32];
  for (int i = 0; i < kRows; ++i) {
    char row = 0;
    int id = 0;
    if (rs->Next(&row) != GX_OK || !row) return false;
    rs->GetInt(1, &id);
    rs->GetString(3, text, sizeof text);
    benchmark::DoNotOptimize(id);
  }
  rs->Close();
  statement->Close();
  conn->Close();
  return true;
}

void FrontEndCycle(benchmark::State& state) {
  Setup& setup = TheSetup();
  for (auto _ : state)
    if (!Cycle(setup.frontEnd.get())) {
      state.SkipWithError("cycle failed");
      break;
    }
  state.SetItemsProcessed(state.iterations());
}

void DriverCycle(benchmark::State& state) {
  Setup& setup = TheSetup();
  for (auto _ : state)
    if (!Cycle(setup.driver.get())) {
      state.SkipWithError("cycle failed");
      break;
    }
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(FrontEndCycle)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK(DriverCycle)->Threads(1)->Threads(16)->UseRealTime();
BENCHMARK_MAIN();
